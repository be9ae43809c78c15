#pragma once
#include <memory>

#include "platform/TextureRecord.h"
#include "scene/ObjSprite.h"

class CObjMovie;

// The drawing half of a video object: opens the clip, keeps one 32-bit texture of the clip's size,
// uploads the current frame into it on every update and draws it positioned, scaled and rotated like a
// picture, in the object's tint and alpha.
class CObjMovieOS : public CObjSprite {
public:
    CObjMovieOS();
    ~CObjMovieOS() override;

    void Render() override;
    void ReleaseDeviceObjects() override { CObjSprite::ReleaseDeviceObjects(); }
    void ReleaseTexture() override;

    // Clips are loose files: a file found only in the packs is not opened.
    virtual bool OpenClip(CObjMovie* movie, const char* path);
    virtual void UpdateFrame(CObjMovie* movie);
    virtual void RestoreMovieDeviceObjects() { CObjSprite::RestoreDeviceObjects(); }

    const TextureRecord* GetMovieTexture() const { return m_pMovieTexture ? &m_movieTexture : nullptr; }

private:
    std::unique_ptr<sys::Texture> m_pMovieTexture;
    TextureRecord m_movieTexture; // describes m_pMovieTexture to the device
};
