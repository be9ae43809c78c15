#include "platform/AudioManagerOS.h"

#include "core/DebugLog.h"
#include "sys/SoundDevice.h"

CAudioManagerOS::CAudioManagerOS() = default;

CAudioManagerOS::~CAudioManagerOS() {
    CAudioManagerOS::Shutdown();
}

// The output always mixes to 16-bit stereo at the device's own rate; each buffer keeps its own format.
bool CAudioManagerOS::Init() {
    m_pDevice = sys::OpenSoundDevice();
    if (m_pDevice && m_pDevice->HasSound())
        return true;
    DebugLog("No sound output, the game runs silent: %s",
             m_pDevice ? m_pDevice->FailureReason().c_str() : "no device");
    m_pDevice.reset();
    return false;
}

void CAudioManagerOS::Shutdown() {
    m_pDevice.reset();
}
