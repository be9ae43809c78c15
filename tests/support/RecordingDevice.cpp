/*
 * Records drawing calls in order instead of drawing them, and answers questions about that list.
 * Each device method fills one DrawCall with the fields its kind uses and appends it. The query
 * methods filter the calls by kind, and ClipAt replays clip calls up to an index. Constructing the
 * device installs it as g_pRenderDevice, and destroying it puts the previous device back.
 */
#include "RecordingDevice.h"

#include <algorithm>

DrawCall::Box DrawCall::Bounds() const {
    Box box{};
    const float corners[4][2] = {
        {0, 0}, {float(width), 0}, {0, float(height)}, {float(width), float(height)}};
    // Each corner of the width × height picture goes through the transform; the first corner seeds
    // the box and the rest widen it. A 100 by 50 picture that is only moved by (10, 20) gives (10,
    // 20, 110, 70).
    for (int i = 0; i < 4; ++i) {
        float x = 0, y = 0;
        transform.Apply(corners[i][0], corners[i][1], x, y);
        box.left = i == 0 ? x : std::min(box.left, x);
        box.top = i == 0 ? y : std::min(box.top, y);
        box.right = i == 0 ? x : std::max(box.right, x);
        box.bottom = i == 0 ? y : std::max(box.bottom, y);
    }
    return box;
}

// The previous device is saved in the initializer before this one takes its place.
RecordingDevice::RecordingDevice() : m_previous(g_pRenderDevice) {
    g_pRenderDevice = this;
}

RecordingDevice::~RecordingDevice() {
    // Restores only while still installed, so a device made later that has replaced this one is
    // left in place.
    if (g_pRenderDevice == this)
        g_pRenderDevice = m_previous;
}

void RecordingDevice::DrawTexture(const TextureRecord& texture, const Affine2D& transform, uint32_t argb,
                                  BlendState blend) {
    DrawCall call;
    call.kind = DrawCall::Texture;
    call.texture = texture.name;
    call.width = texture.width;
    call.height = texture.height;
    call.transform = transform;
    call.argb = argb;
    call.blend = blend;
    calls.push_back(call);
}

void RecordingDevice::FillRect(const RECT& rect, uint32_t argb) {
    DrawCall call;
    call.kind = DrawCall::Fill;
    call.rect = rect;
    call.argb = argb;
    calls.push_back(call);
}

void RecordingDevice::SetClip(const RECT& rect) {
    DrawCall call;
    call.kind = DrawCall::Clip;
    call.rect = rect;
    calls.push_back(call);
}

void RecordingDevice::DrawQuads(const TextureRecord& texture, const TexturedQuad* quads, size_t count,
                                BlendState blend) {
    DrawCall call;
    call.kind = DrawCall::Quads;
    call.texture = texture.name;
    call.blend = blend;
    // A null quads pointer records an empty batch, whatever count says.
    if (quads)
        call.quads.assign(quads, quads + count);
    calls.push_back(call);
}

std::vector<DrawCall> RecordingDevice::QuadBatches() const {
    std::vector<DrawCall> batches;
    for (const DrawCall& call : calls)
        if (call.kind == DrawCall::Quads)
            batches.push_back(call);
    return batches;
}

std::vector<DrawCall> RecordingDevice::Draws() const {
    std::vector<DrawCall> draws;
    for (const DrawCall& call : calls)
        if (call.kind == DrawCall::Texture)
            draws.push_back(call);
    return draws;
}

std::vector<std::string> RecordingDevice::DrawnTextures() const {
    std::vector<std::string> names;
    for (const DrawCall& call : calls)
        if (call.kind == DrawCall::Texture)
            names.push_back(call.texture);
    return names;
}

RECT RecordingDevice::ClipAt(size_t callIndex) const {
    // Starts from the whole 1366 by 768 screen. The last clip call strictly before callIndex wins,
    // so a clip at callIndex itself does not count. An index past the end gives the last clip of
    // all.
    RECT clip{0, 0, 1366, 768};
    for (size_t i = 0; i < callIndex && i < calls.size(); ++i)
        if (calls[i].kind == DrawCall::Clip)
            clip = calls[i].rect;
    return clip;
}
