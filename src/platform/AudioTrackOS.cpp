/*
 * Opens an Ogg Vorbis sound into a device buffer and keeps that buffer fed. A whole sound is read
 * from the packs through the audio manager's callbacks and decoded into one buffer of exactly its
 * size. A stream is read from a loose file into a two-half ring, which the owning track refills
 * half by half as UpdateBuffer drives it each frame, until WriteHalf records where the data ends.
 * Pause, stop and the application suspend all halt the same buffer and differ only in
 * m_bSuspended, which decides whether the halt counts as finished and whether resume restarts it.
 */
#include "platform/AudioTrackOS.h"

#include "core/FileStream.h"
#include "core/PathResolver.h"
#include "core/StringUtil.h"
#include "platform/AudioManager.h"
#include "platform/AudioTrack.h"
#include "sys/SoundBuffer.h"
#include "sys/SoundDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPathSize = 260;

bool ChannelCountPlayable(int channels) {
    return channels == 1 || channels == 2;
}

// Copies bytes into [offset, offset + length) of the buffer through one lock.
bool WriteToBuffer(sys::SoundBuffer& buffer, uint32_t offset, const uint8_t* data, uint32_t length) {
    uint8_t* locked = buffer.Lock(offset, length);
    if (!locked)
        return false;
    std::memcpy(locked, data, length);
    return buffer.Unlock();
}

} // namespace

CAudioTrackOS::CAudioTrackOS() = default;

CAudioTrackOS::~CAudioTrackOS() {
    CAudioTrackOS::Close();
}

bool CAudioTrackOS::Open(CAudioTrack* owner, const char* path, bool stream, bool loop) {
    // The owner is kept even when opening fails; without a sound device no track can open.
    m_pOwner = owner;
    if (!path || !g_pAudioManager || !g_pAudioManager->GetDevice())
        return false;
    return stream ? OpenStream(path, loop) : OpenWhole(path);
}

bool CAudioTrackOS::OpenWhole(const char* path) {
    FileStream* file = FileOpen(path, "rb");
    if (!file)
        return false;
    if (!m_decoder.Open(file, g_pAudioManager->GetOvCallbacks())) {
        FileClose(file);
        return false;
    }
    const int channels = m_decoder.Channels();
    const int rate = m_decoder.Rate();
    std::vector<uint8_t> decoded;
    // For any other channel count nothing is decoded, so the empty check below rejects the file.
    if (ChannelCountPlayable(channels)) {
        std::vector<uint8_t> block(kHalfSize);
        for (;;) {
            const long got = m_decoder.Read(block.data(), static_cast<int>(block.size()));
            if (got <= 0)
                break;
            decoded.insert(decoded.end(), block.begin(), block.begin() + got);
        }
    }
    m_decoder.Clear(); // closes the pack stream
    if (decoded.empty() || decoded.size() > UINT32_MAX)
        return false;
    const auto size = static_cast<uint32_t>(decoded.size());
    m_pBuffer = g_pAudioManager->GetDevice()->CreateBuffer(channels, rate, size);
    if (!m_pBuffer || !WriteToBuffer(*m_pBuffer, 0, decoded.data(), size)) {
        m_pBuffer.reset();
        return false;
    }
    return true;
}

bool CAudioTrackOS::OpenStream(const char* path, bool loop) {
    char diskPath[kPathSize];
    CopyBounded(diskPath, sizeof diskPath, path);
    StripRunPrefix(diskPath);
    std::FILE* file = OpenLooseFile(diskPath, "rb");
    if (!file)
        return false;
    if (!m_decoder.OpenFile(file)) {
        std::fclose(file);
        return false;
    }
    // Ring state starts fresh on each open, including the reopen done by a stream's rewind. Half 0
    // is refilled first, once the cursor has moved into half 1.
    m_nNextHalf = 0;
    m_bDataEnded = false;
    m_nEndOfData = 0;
    m_bReachedEndHalf = false;
    m_nBytesSinceStart = 0;
    const int channels = m_decoder.Channels();
    if (ChannelCountPlayable(channels))
        m_pBuffer = g_pAudioManager->GetDevice()->CreateBuffer(channels, m_decoder.Rate(), kRingSize);
    // With an unplayable channel count no buffer is made, so the lock result is null and the open
    // fails.
    uint8_t* ring = m_pBuffer ? m_pBuffer->Lock(0, kRingSize) : nullptr;
    if (!ring) {
        m_pBuffer.reset();
        m_decoder.Clear();
        return false;
    }
    // The first fill covers both halves, and the ring is zero-padded past the data so any unfilled
    // tail plays as silence.
    const uint32_t filled = DecodeBlock(ring, kRingSize, loop);
    std::memset(ring + filled, 0, kRingSize - filled);
    m_pBuffer->Unlock();
    if (filled == 0) {
        m_pBuffer.reset();
        m_decoder.Clear();
        return false;
    }
    if (filled < kRingSize)
        MarkEndOfData(filled);
    return true;
}

uint32_t CAudioTrackOS::DecodeBlock(uint8_t* dst, uint32_t capacity, bool loop) {
    uint32_t filled = 0;
    int errorsInARow = 0;
    // A looping stream of 40000 bytes fills a 131072-byte ring with three whole passes plus 11072
    // bytes, seeking back to 0 after each end of data.
    while (filled < capacity) {
        const long got = m_decoder.Read(dst + filled, static_cast<int>(capacity - filled));
        if (got > 0) {
            filled += static_cast<uint32_t>(got);
            m_nBytesSinceStart += static_cast<uint64_t>(got);
            errorsInARow = 0;
        } else if (got < 0) {
            // A successful read resets the count, so only consecutive failures end the block.
            if (++errorsInARow >= kMaxDecodeErrorsInARow)
                break;
        } else {
            // A pass from the start that gave nothing would loop here for ever.
            if (!loop || m_nBytesSinceStart == 0 || !m_decoder.RawSeek(0))
                break;
            m_nBytesSinceStart = 0;
        }
    }
    return filled;
}

void CAudioTrackOS::MarkEndOfData(uint32_t ringOffset) {
    m_bDataEnded = true;
    m_nEndOfData = ringOffset;
    // A new end point counts as played out only after the cursor reaches its half again.
    m_bReachedEndHalf = false;
}

void CAudioTrackOS::WriteHalf(int half, const uint8_t* data, uint32_t length) {
    if (!m_pBuffer || (half != 0 && half != 1))
        return;
    // For example, 10000 bytes written into half 1 put the end of data at ring offset 65536 +
    // 10000 = 75536.
    length = std::min(length, kHalfSize);
    const uint32_t start = static_cast<uint32_t>(half) * kHalfSize;
    if (uint8_t* locked = m_pBuffer->Lock(start, kHalfSize)) {
        if (length > 0)
            std::memcpy(locked, data, length);
        // Silence after the last block: the position is only looked at once a frame and may run past it.
        std::memset(locked + length, 0, kHalfSize - length);
        m_pBuffer->Unlock();
    }
    if (length < kHalfSize)
        MarkEndOfData(start + length);
    m_nNextHalf = 1 - half;
}

bool CAudioTrackOS::UpdateBuffer() {
    const bool streamRunning = m_pOwner && m_pOwner->IsStream() && m_pBuffer && !m_bSuspended &&
                               m_pOwner->GetState() != AUDIO_TRACK_PAUSED && m_pBuffer->IsPlaying();
    if (streamRunning) {
        const uint32_t position = m_pBuffer->Position();
        // Refills alternate: with m_nNextHalf at 0, the cursor entering half 1 triggers a fill of
        // half 0, and half 1 is due next once the cursor wraps into half 0.
        const int cursorHalf = position >= kHalfSize ? 1 : 0;
        if (!m_bDataEnded) {
            // The half the cursor has left is free for the next block.
            if (cursorHalf != m_nNextHalf)
                m_pOwner->FillStreamBlock(m_nNextHalf);
        } else {
            // With the end at 75536, endHalf is 1, and the owner is stopped once the cursor in
            // half 1 reaches 75536.
            const int endHalf = static_cast<int>(m_nEndOfData / kHalfSize);
            bool playedOut = false;
            if (cursorHalf == endHalf) {
                playedOut = position >= m_nEndOfData;
                m_bReachedEndHalf = true;
            } else {
                playedOut = m_bReachedEndHalf; // wrapped past the end between two updates
            }
            if (playedOut)
                m_pOwner->Stop(0.0f);
        }
    }
    return !(m_pOwner && m_pOwner->IsFinished());
}

void CAudioTrackOS::PauseBuffer() {
    // An explicit pause or stop clears the application suspend, so ResumeSuspendedBuffer will not
    // restart this buffer.
    m_bSuspended = false;
    if (m_pBuffer)
        m_pBuffer->Stop();
}

void CAudioTrackOS::PlayBuffer(bool loop, bool stream) {
    // A stream's ring always loops, whatever the track's loop flag. While suspended, only the flag
    // is kept, for ResumeSuspendedBuffer to use.
    m_bBufferLoops = loop || stream;
    if (m_pBuffer && !m_bSuspended)
        m_pBuffer->Play(m_bBufferLoops);
}

void CAudioTrackOS::StopBuffer() {
    m_bSuspended = false;
    if (m_pBuffer)
        m_pBuffer->Stop();
}

void CAudioTrackOS::Rewind() {
    if (m_pBuffer)
        m_pBuffer->SetPosition(0);
}

bool CAudioTrackOS::IsFinished() const {
    // A halted buffer counts as finished only when the halt is not the application suspend; with
    // no buffer the track is never finished here.
    return m_pBuffer && !m_bSuspended && !m_pBuffer->IsPlaying();
}

void CAudioTrackOS::Close() {
    if (m_pBuffer)
        m_pBuffer->Stop();
    m_pBuffer.reset();
    m_bSuspended = false;
}

int CAudioTrackOS::VolumeToHundredthsDb(float volume) {
    // Worked values: 0.5 gives (1 - 0.5) * -2500 = -1250, and 0.01 gives -2475.
    if (volume >= 1.0f)
        return sys::SoundBuffer::kVolumeFull;
    if (volume <= 0.0f)
        return sys::SoundBuffer::kVolumeSilent;
    // Just above silence is a quarter of the range down, not the bottom of it.
    return static_cast<int>((1.0f - volume) * -2500.0f);
}

void CAudioTrackOS::SetVolume(float volume) {
    if (m_pBuffer)
        m_pBuffer->SetVolume(VolumeToHundredthsDb(volume));
}

void CAudioTrackOS::SuspendBuffer() {
    // Only a buffer that is actually playing is marked, so a resume starts nothing that was idle
    // before the suspend.
    if (m_pBuffer && m_pBuffer->IsPlaying()) {
        m_pBuffer->Stop();
        m_bSuspended = true;
    }
}

void CAudioTrackOS::ResumeSuspendedBuffer() {
    if (!m_bSuspended)
        return;
    m_bSuspended = false;
    if (m_pBuffer)
        m_pBuffer->Play(m_bBufferLoops);
}
