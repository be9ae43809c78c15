#pragma once
#include <memory>

#include "platform/TextureRecord.h"

class CMovie;

// The drawing half of the full-screen movie player: the video texture of the clip's size, its upload
// and the opaque draw of the picture.
class CMovieOS {
public:
    CMovieOS();
    CMovieOS(const CMovieOS&) = delete;
    CMovieOS& operator=(const CMovieOS&) = delete;

    virtual bool Open(CMovie* movie);
    virtual bool UpdateFrame(CMovie* movie);
    virtual void Draw(CMovie* movie);
    virtual void Close();
    // The texture lives on the CPU and survives a lost device.
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}

    const TextureRecord* GetVideoTexture() const { return m_pTexture ? &m_texture : nullptr; }

protected:
    ~CMovieOS();

private:
    std::unique_ptr<sys::Texture> m_pTexture;
    TextureRecord m_texture; // describes m_pTexture to the device
};
