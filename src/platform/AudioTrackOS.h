#pragma once
#include "sys/VorbisDecoder.h"

#include <cstdint>
#include <memory>

class CAudioTrack;
namespace sys {
class SoundBuffer;
}

// The platform half of a playing sound: its output buffer and its Ogg Vorbis decoding. A whole sound is
// decoded at once from the packs into a buffer of exactly its size; a stream is decoded from a loose file
// into a ring of two halves that the owner refills while the buffer loops over them.
class CAudioTrackOS {
public:
    static constexpr uint32_t kHalfSize = 65536;
    static constexpr uint32_t kRingSize = 2 * kHalfSize;

    CAudioTrackOS();
    virtual ~CAudioTrackOS();
    CAudioTrackOS(const CAudioTrackOS&) = delete;
    CAudioTrackOS& operator=(const CAudioTrackOS&) = delete;

    // False for a missing file, one that is not Ogg Vorbis, more than two channels, or no data at all. A
    // looping stream loops inside its first fill when it is shorter than the ring.
    virtual bool Open(CAudioTrack* owner, const char* path, bool stream, bool loop);
    virtual void PauseBuffer();
    virtual void PlayBuffer(bool loop, bool stream);
    virtual void StopBuffer();
    virtual void Rewind();
    virtual bool IsFinished() const;
    // Refills a stream's ring when the play position has left the half due next, and stops the owner once
    // the position has passed the last decoded byte. False once the owner reports finished.
    virtual bool UpdateBuffer();
    virtual void Close();
    // 0.0 to 1.0 on the buffer, in hundredths of a decibel.
    virtual void SetVolume(float volume);
    // Writes length bytes (at most one half) into the given half; a short block marks the end of the data
    // and the rest of the half is silenced.
    virtual void WriteHalf(int half, const uint8_t* data, uint32_t length);

    // The application pause: the buffer halts where it is and starts again on resume, whatever the owner's
    // state; while suspended the track neither refills nor counts as finished.
    void SuspendBuffer();
    void ResumeSuspendedBuffer();
    bool IsSuspended() const { return m_bSuspended; }

    const sys::SoundBuffer* GetBuffer() const { return m_pBuffer.get(); }

    // Consecutive decoding errors after which a stream counts as ended.
    static constexpr int kMaxDecodeErrorsInARow = 64;

protected:
    static int VolumeToHundredthsDb(float volume);

    // Decodes up to capacity bytes; a looping stream starts over at its end. Stops early at the end of the
    // data, after too many errors in a row, or when a whole pass from the start gave nothing.
    uint32_t DecodeBlock(uint8_t* dst, uint32_t capacity, bool loop);

    CAudioTrack* m_pOwner = nullptr;
    sys::VorbisDecoder m_decoder;
    std::unique_ptr<sys::SoundBuffer> m_pBuffer;

private:
    bool OpenWhole(const char* path);
    bool OpenStream(const char* path, bool loop);
    void MarkEndOfData(uint32_t ringOffset);

    // Ring state of a stream. Once the decoder has run dry, the ring offset just past the last byte of data.
    int m_nNextHalf = 0;
    bool m_bDataEnded = false;
    uint32_t m_nEndOfData = 0;
    bool m_bReachedEndHalf = false;
    uint64_t m_nBytesSinceStart = 0;

    bool m_bBufferLoops = false;
    bool m_bSuspended = false;
};
