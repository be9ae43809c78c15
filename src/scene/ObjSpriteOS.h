#pragma once
#include <cstdint>

#include "scene/Obj.h"

class CObjSprite;

// The drawing half of every image-carrying object: draws the sprite's texture through the drawing
// device under the object's two-channel transform, tint, alpha and blend mode, and answers the
// per-pixel hit test from the texture's pixels.
class CObjSpriteOS : public CObj {
public:
    CObjSpriteOS() = default;
    ~CObjSpriteOS() override = default;

    // The device keeps no per-sprite state that a lost device would take, so there is nothing to
    // release or restore here; the slots stay for the classes above.
    void ReleaseDeviceObjects() override {}
    void RestoreDeviceObjects() override {}

    virtual void DrawSprite(CObjSprite* sprite);
    // Whether the image pixel under the screen point is opaque; the caller has checked that the
    // point lies in the picture's rectangle.
    virtual bool HitTestPixel(CObjSprite* sprite, short x, short y, bool pixelExact, bool requireVisible);

    // The diffuse colour of a draw: alpha times tint alpha, and the colour premultiplied by it when
    // the blend mode is above 0.
    static uint32_t DrawColour(const CObj& object);
    // The blend state of a blend mode: bits 1, 2 and 4 in that order, else alpha blending.
    static BlendState BlendFor(int16_t blendMode);
    // The full transform of an unscrolled draw; may set the default pivot (see DrawSprite).
    static Matrix4 SpriteTransform(CObj& object);
};
