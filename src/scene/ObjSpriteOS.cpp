/*
 * Turns a sprite object's state into one device draw or one pixel lookup. DrawColour and BlendFor
 * map tint, alpha and blend mode to the device's colour and blend state, and SpriteTransform
 * composes the two transform channels; DrawSprite joins them, except that a scrolling sprite is
 * drawn as two untransformed copies. HitTestPixel reads alpha while the texture is locked through
 * the texture source. Drawing can also change the object, since SpriteTransform may write a
 * default pivot into it.
 */
#include "scene/ObjSpriteOS.h"

#include <algorithm>

#include "core/MathUtil.h"
#include "platform/RenderDevice.h"
#include "platform/TextureSource.h"
#include "scene/ObjSprite.h"

namespace {

// Truncates with TruncateTo, then saturates to one byte so a large product cannot spill into the
// neighbouring colour channel: 300.7 gives 255 and -4 gives 0.
uint32_t Channel(float value) {
    return uint32_t(std::clamp(TruncateTo<int>(value), 0, 255));
}

// Whether the row (or column) of the locked image holds an opaque pixel in [from, to).
bool OpaqueBetween(const uint8_t* bits, int pitch, int fixed, int from, int to, bool alongRow) {
    for (int i = from; i < to; ++i) {
        // Pixels are 4 bytes with alpha in the fourth; along a row, fixed is the row and i the
        // column, otherwise the reverse. An empty range finds nothing.
        const uint8_t* pixel = alongRow ? bits + size_t(pitch) * fixed + 4 * size_t(i)
                                        : bits + size_t(pitch) * i + 4 * size_t(fixed);
        if (pixel[3] != 0)
            return true;
    }
    return false;
}

} // namespace

uint32_t CObjSpriteOS::DrawColour(const CObj& object) {
    const Color4& tint = object.m_material.diffuse;
    float alpha = float(object.m_nAlpha) * tint.a;
    // Example: m_nAlpha 200 with tint alpha 0.5 gives alpha 100; a red tint of 1.0 then becomes
    // 255 under blend mode 0 and 100 under blend mode 1.
    float m = object.m_nBlendMode <= 0 ? 255.0f : alpha;
    return Channel(alpha) << 24 | Channel(tint.r * m) << 16 | Channel(tint.g * m) << 8 | Channel(tint.b * m);
}

BlendState CObjSpriteOS::BlendFor(int16_t blendMode) {
    if (blendMode <= 0)
        return BlendState::Alpha;
    // The lowest set bit wins: mode 3 is Additive, mode 6 Multiply, and mode 8 falls through to
    // Alpha.
    if (blendMode & 1)
        return BlendState::Additive;
    if (blendMode & 2)
        return BlendState::Multiply;
    if (blendMode & 4)
        return BlendState::Screen;
    return BlendState::Alpha;
}

Matrix4 CObjSpriteOS::SpriteTransform(CObj& object) {
    Vec3& pivot0 = object.m_vPivot[0];
    const Vec3& scale0 = object.m_vScale[0];
    // A scaled sprite without a pivot scales about its centre, and keeps that pivot.
    if ((scale0.x != 1.0f || scale0.y != 1.0f) && pivot0.x == 0 && pivot0.y == 0) {
        // Integer halves: a 101 by 40 picture gets pivot (50, 20).
        pivot0.x = float(object.m_nWidth / 2);
        pivot0.y = float(object.m_nHeight / 2);
    }
    const Vec3& pivot1 = object.m_vPivot[1];
    const Vec3& rot0 = object.m_vRot[0];
    const Vec3& rot1 = object.m_vRot[1];
    const Vec3& scale1 = object.m_vScale[1];
    // In this product, channel 0's rotation and scale sit between its own pivot translations ahead
    // of the offset and position factors; channel 1's sit between its pivot translations after
    // them.
    return Matrix4::Translation(-pivot0.x, -pivot0.y, pivot0.z) * Matrix4::RotationZ(rot0.z) *
           Matrix4::RotationY(rot0.y) * Matrix4::RotationX(rot0.x) *
           Matrix4::Scaling(scale0.x, scale0.y, scale0.z) *
           Matrix4::Translation(pivot0.x, pivot0.y, pivot0.z) *
           Matrix4::Translation(object.m_vOffset.x, object.m_vOffset.y, object.m_vOffset.z) *
           Matrix4::Translation(object.m_vPos.x, object.m_vPos.y, object.m_vPos.z) *
           Matrix4::Translation(-pivot1.x, -pivot1.y, pivot1.z) * Matrix4::RotationZ(rot1.z) *
           Matrix4::RotationY(rot1.y) * Matrix4::RotationX(rot1.x) *
           Matrix4::Scaling(scale1.x, scale1.y, scale1.z) *
           Matrix4::Translation(pivot1.x, pivot1.y, pivot1.z);
}

void CObjSpriteOS::DrawSprite(CObjSprite* sprite) {
    const TextureRecord* texture = sprite ? sprite->GetTexture() : nullptr;
    if (!texture || !texture->texture || !g_pRenderDevice)
        return;
    uint32_t colour = DrawColour(*sprite);
    BlendState blend = BlendFor(sprite->m_nBlendMode);

    int16_t mode = sprite->GetScrollMode();
    if (mode != 0) {
        // A scrolling strip: the picture at its base position and a copy one picture further on,
        // without the object's transform.
        Vec3 base = sprite->GetBasePosition();
        Affine2D first;
        first.dx = base.x;
        first.dy = base.y;
        Affine2D second = first;
        // Mode 1 puts the copy one width to the right and mode 2 one width to the left: base x -30
        // with width 640 puts the mode 1 copy at 610. Values outside 1 to 4 draw both copies at
        // the base.
        switch (mode) {
            case 1:
                second.dx += sprite->m_nWidth;
                break;
            case 2:
                second.dx -= sprite->m_nWidth;
                break;
            case 3:
                second.dy += sprite->m_nHeight;
                break;
            case 4:
                second.dy -= sprite->m_nHeight;
                break;
            default:
                break;
        }
        g_pRenderDevice->DrawTexture(*texture, first, colour, blend);
        g_pRenderDevice->DrawTexture(*texture, second, colour, blend);
        return;
    }
    sprite->m_matWorld = SpriteTransform(*sprite);
    g_pRenderDevice->DrawTexture(*texture, sprite->m_matWorld.ToAffine2D(), colour, blend);
}

bool CObjSpriteOS::HitTestPixel(CObjSprite* sprite, short x, short y, bool, bool) {
    TextureRecord* texture = sprite ? sprite->GetTexture() : nullptr;
    if (!texture)
        return false;
    // Alpha is read only from A8R8G8B8 pixels; a texture in any other format counts as a hit
    // anywhere in its rectangle.
    if (texture->format != TextureFormat::A8R8G8B8)
        return true;
    // Only the position is taken off; offset, pivot, rotation and scale are not undone. Example: x
    // 130 with position x 100 gives column 30.
    int u = TruncateTo<int>(float(x) - sprite->m_vPos.x);
    int v = TruncateTo<int>(float(y) - sprite->m_vPos.y);
    int width = texture->width, height = texture->height;
    if (u < 0 || v < 0 || u >= width || v >= height || !g_pTextureSource)
        return false;
    const uint8_t* bits = nullptr;
    int pitch = 0;
    if (!g_pTextureSource->LockPixels(texture, &bits, &pitch))
        return false;
    bool hit = bits[size_t(pitch) * v + 4 * size_t(u) + 3] != 0;
    // A findable item counts the transparent holes inside its outline: opaque pixels on both sides
    // of the point along its row and along its column.
    if (!hit && sprite->m_nTag == ObjTag::Item) {
        // Example: a point in a ring's transparent centre has opaque pixels left, right, above and
        // below it and counts; a point in a notch open to the picture's edge does not. The scans
        // read the locked bits, so they come before UnlockPixels.
        hit = OpaqueBetween(bits, pitch, v, 0, u, true) && OpaqueBetween(bits, pitch, v, u, width, true) &&
              OpaqueBetween(bits, pitch, u, 0, v, false) && OpaqueBetween(bits, pitch, u, v, height, false);
    }
    g_pTextureSource->UnlockPixels(texture);
    return hit;
}
