#include "scene/ObjSprite.h"

#include "platform/TextureSource.h"
#include "scene/RecordReader.h"

#include <cmath>

namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

// A scrolled picture's edge moves on by whole periods (its size) until it lies past `low`, or below
// `high`: the result of adding the period until it does, in one step, so that a huge step from the data
// neither loops for ever nor gets lost in float rounding.
double WrapAbove(double value, double low, double period) {
    if (value > low)
        return value;
    return low + (period - std::fmod(low - value, period));
}

double WrapBelow(double value, double high, double period) {
    if (value < high)
        return value;
    return high - period + std::fmod(value - high, period);
}

} // namespace

CObjSprite::CObjSprite() {
    m_nTag = ObjTag::Sprite;
    m_material = ObjMaterial{};
    m_material.diffuse = Color4{1, 1, 1, 1};
    m_material.ambient = Color4{1, 1, 1, 1};
    m_material.specular = Color4{0, 0, 0, 1};
    m_material.emissive = Color4{0, 0, 0, 1};
    m_material.power = 0;
}

CObjSprite::~CObjSprite() {
    ReleaseTexture();
}

bool CObjSprite::LoadTexture(const char* name) {
    TextureRecord* texture = g_pTextureSource && name ? g_pTextureSource->Load(name) : nullptr;
    if (!texture)
        return false;
    m_pTexture = texture;
    m_nWidth = texture->width;
    m_nHeight = texture->height;
    return true;
}

void CObjSprite::ReleaseTexture() {
    if (m_pTexture && g_pTextureSource)
        g_pTextureSource->Release(m_pTexture);
    m_pTexture = nullptr;
}

bool CObjSprite::Load(const char* name) {
    CObj::Load(name);
    ReleaseTexture();
    return LoadTexture(name);
}

void CObjSprite::Render() {
    if (IsVisible())
        DrawSprite(this);
}

void CObjSprite::Update(float seconds) {
    CObj::Update(seconds);
    if (m_nScrollMode != ScrollNone)
        Scroll(seconds);
}

void CObjSprite::Scroll(float seconds) {
    // Without a picture the wrap-around below would never end: nothing scrolls.
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return;
    m_fScrollRemainder += seconds * m_fScrollSpeed * 0.05f;
    if (!std::isfinite(m_fScrollRemainder)) { // a speed from the data beyond any use
        m_fScrollRemainder = 0.0f;
        return;
    }
    // Whole pixels move; the rest waits for the next frame.
    const double step = std::floor(m_fScrollRemainder);
    if (step <= 0)
        return;
    switch (m_nScrollMode) {
        case ScrollLeft:
            m_vBase.x = float(WrapAbove(double(m_vBase.x) - step, -m_nWidth, m_nWidth));
            break;
        case ScrollRight:
            m_vBase.x = float(WrapBelow(double(m_vBase.x) + step, kScreenWidth, m_nWidth));
            break;
        case ScrollUp:
            m_vBase.y = float(WrapAbove(double(m_vBase.y) - step, -m_nHeight, m_nHeight));
            break;
        case ScrollDown:
            m_vBase.y = float(WrapBelow(double(m_vBase.y) + step, kScreenHeight, m_nHeight));
            break;
        default:
            break;
    }
    m_fScrollRemainder -= float(step);
}

bool CObjSprite::HitTestImage(short x, short y, bool pixelExact, bool requireVisible) {
    if (requireVisible && !IsVisible())
        return false;
    const RECT picture = PictureRect();
    if (!m_pTexture || !PtInRect(&picture, POINT{x, y}))
        return false;
    if (m_nScrollMode != ScrollNone || !pixelExact)
        return true;
    return HitTestPixel(this, x, y, pixelExact, requireVisible);
}

void CObjSprite::StoreHome(short x, short y) {
    CObj::StoreHome(x, y);
    m_vBase = m_vPos;
}

void CObjSprite::MoveBy(short dx, short dy) {
    CObj::MoveBy(dx, dy);
    m_vBase.x += dx;
    m_vBase.y += dy;
}

bool CObjSprite::Read(FileStream* stream) {
    bool loaded = CObj::Read(stream);
    RecordReader reader(stream);
    bool hasChunk = reader.OptionalTag(MakeTag("SPRT"));
    if (hasChunk)
        ReadSpriteChunk(reader);
    // A scrolling picture starts where the object is, with or without the chunk.
    m_vBase = m_vPos;
    return hasChunk ? loaded : true;
}

bool CObjSprite::ReadSpriteChunk(RecordReader& reader) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    // The first field is read whatever the count; reading stops once count fields are in.
    ChunkFieldCount fields(reader, count);
    reader.Int16(m_nScrollMode);
    if (fields.More())
        reader.Float(m_fScrollSpeed);
    if (fields.More())
        reader.Float(m_vLoadedRot.x);
    if (fields.More())
        reader.Float(m_vLoadedRot.y);
    if (fields.More())
        reader.Float(m_vLoadedRot.z);
    if (fields.More())
        reader.Int16(m_nBlendMode);
    if (count <= 0 || count > kSpriteFieldCount)
        m_vRot[0] = m_vLoadedRot;
    return !reader.Ended();
}
