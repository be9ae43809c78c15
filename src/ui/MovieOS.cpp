#include "ui/MovieOS.h"

#include "core/PathResolver.h"
#include "platform/RenderDevice.h"
#include "sys/Texture.h"
#include "sys/TheoraVideoManager.h"
#include "ui/Movie.h"

CMovieOS::CMovieOS() = default;

CMovieOS::~CMovieOS() = default;

// Movies are loose files: a file found only in the packs is not played.
bool CMovieOS::Open(CMovie* movie) {
    if (!movie || !movie->m_pVideoManager || !DiskFileExists(movie->m_szPath))
        return false;
    sys::TheoraVideoClip* clip =
        movie->m_pVideoManager->createVideoClip(ResolveLoosePath(movie->m_szPath), sys::TH_ARGB);
    if (!clip)
        return false;
    movie->m_pClip = clip;
    m_pTexture =
        std::make_unique<sys::Texture>(clip->getWidth(), clip->getHeight(), sys::PixelFormat::X8R8G8B8);
    m_texture = TextureRecord{};
    m_texture.name = movie->m_szPath;
    m_texture.texture = m_pTexture.get();
    m_texture.format = TextureFormat::X8R8G8B8;
    m_texture.width = int16_t(clip->getWidth());
    m_texture.height = int16_t(clip->getHeight());
    return true;
}

// The decoder's picture goes straight into the texture in the texture's own byte order (its 0xAARRGGBB
// pixels are B, G, R, A in memory): the A, R, G, B bytes of the clip's frames reversed, with no copy on
// the way. The texture has the clip's size.
bool CMovieOS::UpdateFrame(CMovie* movie) {
    sys::TheoraVideoClip* clip = movie ? movie->Clip() : nullptr;
    if (!clip || !m_pTexture)
        return true;
    sys::TheoraVideoFrame* frame = clip->getNextFrame();
    if (!frame)
        return true;
    if (frame->getWidth() == m_pTexture->Width() && frame->getHeight() == m_pTexture->Height()) {
        frame->convertTo(reinterpret_cast<unsigned char*>(m_pTexture->LockPixels()), sys::Rgb32Order::Bgra);
        m_pTexture->UnlockPixels();
    }
    clip->popFrame();
    return true;
}

// The movie area is 1280 by 640 at (43, 64); a smaller picture is centred in it.
void CMovieOS::Draw(CMovie*) {
    if (!m_pTexture || !g_pRenderDevice)
        return;
    Affine2D at;
    at.dx = float(CMovie::kPictureX + std::max(0, (CMovie::kPictureWidth - m_texture.width) / 2));
    at.dy = float(CMovie::kPictureY + std::max(0, (CMovie::kPictureHeight - m_texture.height) / 2));
    g_pRenderDevice->DrawTexture(m_texture, at, 0xFFFFFFFF, BlendState::Opaque);
}

void CMovieOS::Close() {
    m_pTexture.reset();
    m_texture = TextureRecord{};
}
