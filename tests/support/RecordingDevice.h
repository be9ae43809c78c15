#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

// One call the drawing code made on the device.
struct DrawCall {
    enum Kind { Texture, Fill, Clip, Quads };
    Kind kind = Texture;
    std::string texture; // Texture: the record's name
    int width = 0;       // Texture: the picture's own size
    int height = 0;
    Affine2D transform; // Texture
    uint32_t argb = 0;  // Texture and Fill
    BlendState blend = BlendState::Alpha;
    RECT rect;                       // Fill and Clip
    std::vector<TexturedQuad> quads; // Quads (with texture and blend)

    int Alpha() const { return int(argb >> 24); }
    float X() const { return transform.dx; }
    float Y() const { return transform.dy; }
    // Texture: the smallest box that holds the picture's corners as drawn.
    struct Box {
        float left, top, right, bottom;
    };
    Box Bounds() const;
};

// A drawing device that draws nothing and keeps every call in order, so tests can check what was
// drawn, where, with which alpha and blend, and under which clip. It installs itself as
// g_pRenderDevice while it lives and puts the previous device back when it dies.
class RecordingDevice : public IRenderDevice {
public:
    RecordingDevice();
    ~RecordingDevice() override;
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    void DrawTexture(const TextureRecord& texture, const Affine2D& transform, uint32_t argb,
                     BlendState blend) override;
    void FillRect(const RECT& rect, uint32_t argb) override;
    void SetClip(const RECT& rect) override;
    void DrawQuads(const TextureRecord& texture, const TexturedQuad* quads, size_t count,
                   BlendState blend) override;

    std::vector<DrawCall> calls;

    void Clear() { calls.clear(); }
    // The texture draws only, in order.
    std::vector<DrawCall> Draws() const;
    // The quad batches only, in order.
    std::vector<DrawCall> QuadBatches() const;
    // Names of the textures drawn, in order.
    std::vector<std::string> DrawnTextures() const;
    // The clip in force at the given call (the whole screen before any clip call).
    RECT ClipAt(size_t callIndex) const;

private:
    IRenderDevice* m_previous;
};
