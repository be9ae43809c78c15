// Ogg Theora through the video manager: the clip (its pages' checksums set) is opened, played frame by
// frame (each frame converted in both byte orders the game asks for), started over and played on in long
// steps.
#include "OggChecksums.h"

#include "sys/TheoraVideoManager.h"

#include <vector>

namespace {

void Play(sys::TheoraVideoManager& manager, sys::TheoraVideoClip& clip, int frames, float step) {
    for (int i = 0; i < frames && !clip.isDone(); ++i) {
        manager.update(step);
        if (sys::TheoraVideoFrame* frame = clip.getNextFrame()) {
            volatile unsigned char last =
                frame->getBuffer()[size_t(frame->getWidth()) * size_t(frame->getHeight()) * 4 - 1];
            (void)last;
            clip.popFrame();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    SetOggChecksums(bytes);
    sys::TheoraVideoManager manager(2);
    for (sys::TheoraOutputMode mode : {sys::TH_ARGB, sys::TH_RGBA}) {
        sys::TheoraVideoClip* clip = manager.createVideoClipFromMemory(bytes, mode);
        if (!clip)
            return 0;
        clip->getDuration();
        Play(manager, *clip, 4, 0.04f);
        clip->restart();
        clip->setAutoRestart(true);
        Play(manager, *clip, 3, 0.5f);
        manager.destroyVideoClip(clip);
    }
    return 0;
}
