#pragma once
#include <memory>

namespace sys {
class SoundDevice;
}

// The platform half of the audio manager: the sound output that every track's buffer plays into.
class CAudioManagerOS {
public:
    CAudioManagerOS();
    virtual ~CAudioManagerOS();
    CAudioManagerOS(const CAudioManagerOS&) = delete;
    CAudioManagerOS& operator=(const CAudioManagerOS&) = delete;

    // Opens the sound output; false (and no device kept) when there is none, and the game runs silent.
    virtual bool Init();
    virtual void Shutdown();

    // Null until Init succeeds and after Shutdown.
    sys::SoundDevice* GetDevice() const { return m_pDevice.get(); }

private:
    std::unique_ptr<sys::SoundDevice> m_pDevice;
};
