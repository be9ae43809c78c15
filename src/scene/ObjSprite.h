#pragma once
#include <cstdint>

#include "scene/ObjSpriteOS.h"

struct TextureRecord;

// The textured scene object: one shared image drawn at the object's position with its transform,
// tint and alpha, hit-tested on its picture, and optionally scrolling its picture endlessly in one
// direction. The base of every image-carrying kind.
class CObjSprite : public CObjSpriteOS {
public:
    enum ScrollMode : int16_t {
        ScrollNone = 0,
        ScrollLeft = 1,
        ScrollRight = 2,
        ScrollUp = 3,
        ScrollDown = 4
    };
    static constexpr int kSpriteFieldCount = 6;

    CObjSprite();
    ~CObjSprite() override;

    bool Load(const char* name) override;
    void Render() override;
    void Update(float seconds) override;
    bool HitTestImage(short x, short y, bool pixelExact, bool requireVisible) override;
    void StoreHome(short x, short y) override;
    bool Read(FileStream* stream) override;
    void ReleaseDeviceObjects() override { CObjSpriteOS::ReleaseDeviceObjects(); }
    void RestoreDeviceObjects() override { CObjSpriteOS::RestoreDeviceObjects(); }
    void MoveBy(short dx, short dy) override;
    virtual bool LoadTexture(const char* name);
    virtual void ReleaseTexture();

    TextureRecord* GetTexture() const { return m_pTexture; }
    int16_t GetScrollMode() const { return m_nScrollMode; }
    void SetScrollMode(int16_t mode) { m_nScrollMode = mode; }
    float GetScrollSpeed() const { return m_fScrollSpeed; }
    void SetScrollSpeed(float speed) { m_fScrollSpeed = speed; }
    const Vec3& GetBasePosition() const { return m_vBase; }

protected:
    // Shows a picture that the caller keeps alive and releases itself (a frame of an animation): no
    // reference is taken, and ReleaseTexture must not see it.
    void SetCurrentTexture(TextureRecord* texture) { m_pTexture = texture; }
    // The optional 'SPRT' chunk after the common block.
    bool ReadSpriteChunk(RecordReader& reader);

private:
    void Scroll(float seconds);

    TextureRecord* m_pTexture = nullptr;
    Vec3 m_vBase;
    int16_t m_nScrollMode = ScrollNone;
    float m_fScrollSpeed = 1000.0f;
    float m_fScrollRemainder = 0.0f;
};
