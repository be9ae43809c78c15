/*
 * Opens a video clip for a movie object, keeps one 32-bit texture of the clip's size, copies each
 * decoded frame into the movie's frame buffer and then into that texture, and draws the texture
 * with the object's transform and tint. OpenClip must run first: it sets the clip, the buffer and
 * the texture that UpdateFrame and Render use. Render draws only what UpdateFrame last uploaded.
 */
#include "scene/ObjMovieOS.h"

#include <algorithm>
#include <cstring>

#include "core/PathResolver.h"
#include "platform/Matrix4.h"
#include "platform/RenderDevice.h"
#include "scene/ObjMovie.h"
#include "sys/Texture.h"
#include "sys/TheoraVideoManager.h"

namespace {

// Truncates toward zero, then clamps to a byte: 300.7 gives 255, and -2.5 becomes -2, which clamps
// to 0.
uint32_t Channel(float value) {
    return uint32_t(std::clamp(int(value), 0, 255));
}

} // namespace

CObjMovieOS::CObjMovieOS() = default;

CObjMovieOS::~CObjMovieOS() = default;

void CObjMovieOS::ReleaseTexture() {
    m_pMovieTexture.reset();
    // Clearing the record too leaves it no pointer to the freed texture.
    m_movieTexture = TextureRecord{};
    CObjSprite::ReleaseTexture();
}

bool CObjMovieOS::OpenClip(CObjMovie* movie, const char* path) {
    if (!movie || !path || !movie->VideoManager() || !DiskFileExists(path))
        return false;
    sys::TheoraVideoClip* clip = movie->VideoManager()->createVideoClip(ResolveLoosePath(path), sys::TH_RGBA);
    if (!clip)
        return false;
    // A clip opened over another one replaces it.
    if (sys::TheoraVideoClip* old = movie->Clip())
        movie->VideoManager()->destroyVideoClip(old);
    movie->m_pClip = clip;
    m_nWidth = int16_t(clip->getWidth());
    m_nHeight = int16_t(clip->getHeight());
    m_pMovieTexture =
        std::make_unique<sys::Texture>(clip->getWidth(), clip->getHeight(), sys::PixelFormat::A8R8G8B8);
    m_movieTexture = TextureRecord{};
    m_movieTexture.name = path;
    m_movieTexture.texture = m_pMovieTexture.get();
    m_movieTexture.format = TextureFormat::A8R8G8B8;
    m_movieTexture.width = m_nWidth;
    m_movieTexture.height = m_nHeight;
    // The buffer starts zeroed at width x height x 4 bytes, so 640x360 gives 921600. UpdateFrame
    // and ColorCorrection check frames against this size.
    movie->m_frameBuffer.assign(size_t(clip->getWidth()) * size_t(clip->getHeight()) * 4, 0);
    // A newly opened clip rests paused until the movie plays it.
    movie->Pause();
    return true;
}

void CObjMovieOS::UpdateFrame(CObjMovie* movie) {
    sys::TheoraVideoClip* clip = movie ? movie->Clip() : nullptr;
    if (!clip)
        return;
    std::vector<uint8_t>& buffer = movie->m_frameBuffer;
    // With no frame ready, the buffer keeps the previous frame, and that frame is uploaded again.
    if (sys::TheoraVideoFrame* frame = clip->getNextFrame()) {
        const size_t bytes = size_t(frame->getWidth()) * size_t(frame->getHeight()) * 4;
        // A frame bigger than the buffer is not copied, but it is still popped so the clip's queue
        // moves on.
        if (bytes <= buffer.size()) {
            std::memcpy(buffer.data(), frame->getBuffer(), bytes);
            movie->ColorCorrection(frame->getWidth(), frame->getHeight());
        }
        clip->popFrame();
    }
    if (!m_pMovieTexture)
        return;
    const size_t textureBytes = size_t(m_pMovieTexture->Width()) * size_t(m_pMovieTexture->Height()) * 4;
    // Copies the smaller of the texture's and the buffer's byte counts.
    std::memcpy(m_pMovieTexture->LockPixels(), buffer.data(), std::min(textureBytes, buffer.size()));
    m_pMovieTexture->UnlockPixels();
}

// Scaled about the picture's centre, rotated about pivot 0; the offset, channel 1 and the blend mode
// are not used for videos.
void CObjMovieOS::Render() {
    if (!m_pMovieTexture || !g_pRenderDevice)
        return;
    const Vec3& scale = m_vScale[0];
    float px = m_vPos.x, py = m_vPos.y;
    if (scale.x != 1.0f || scale.y != 1.0f) {
        // Keeps the scaled picture centred where the unscaled one was. Width 100, scale 2, x 10
        // gives 50 + 10 - 100 = -40, so the 200-wide picture spans -40..160 around 60.
        px = float(m_nWidth / 2) + px - float(m_nWidth) * scale.x / 2;
        py = float(m_nHeight / 2) + py - float(m_nHeight) * scale.y / 2;
    }
    const Vec3& centre = m_vPivot[0];
    const Vec3& rot = m_vRot[0];
    const Matrix4 transform =
        Matrix4::Scaling(scale.x, scale.y, scale.z) * Matrix4::Translation(-centre.x, -centre.y, -centre.z) *
        Matrix4::RotationZ(rot.z) * Matrix4::RotationX(rot.y) * Matrix4::RotationY(rot.x) *
        Matrix4::Translation(centre.x, centre.y, centre.z) * Matrix4::Translation(px, py, 0);
    const Color4& tint = m_material.diffuse;
    // Alpha is the object's 0..255 alpha times the tint's alpha, so 200 and 0.5 give 100. The
    // colours come from the tint's 0..1 values scaled to 255.
    const uint32_t argb = Channel(float(m_nAlpha) * tint.a) << 24 | Channel(tint.r * 255) << 16 |
                          Channel(tint.g * 255) << 8 | Channel(tint.b * 255);
    g_pRenderDevice->DrawTexture(m_movieTexture, transform.ToAffine2D(), argb, BlendState::Alpha);
}
