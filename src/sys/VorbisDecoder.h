#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace sys {

// The four reading functions of a decoder's source, in the shape libvorbisfile calls them: read returns
// the items read, seek takes an stdio origin and returns 0 on success, close may be null, tell returns the
// position or -1. With a null seek the source is read once from start to end and cannot be rewound.
struct OvCallbacks {
    size_t (*read_func)(void* buffer, size_t itemSize, size_t count, void* source) = nullptr;
    int (*seek_func)(void* source, int64_t offset, int origin) = nullptr;
    int (*close_func)(void* source) = nullptr;
    long (*tell_func)(void* source) = nullptr;
};

// An Ogg Vorbis decoder producing interleaved 16-bit signed little-endian PCM. A stream file that also
// holds other logical streams (a movie with Theora pictures) is read for its Vorbis stream.
class VorbisDecoder {
public:
    VorbisDecoder();
    ~VorbisDecoder(); // clears
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // On success the decoder owns the source and closes it when cleared. On failure (not Ogg Vorbis, or a
    // decoder already open) the source is left to the caller, still open.
    bool Open(void* source, const OvCallbacks& callbacks);
    bool OpenFile(std::FILE* file);
    bool IsOpen() const { return m_open; }

    // Of the first logical Vorbis stream; 0 while nothing is open.
    int Channels() const;
    int Rate() const;

    // Decodes up to bytes bytes into dst: the count produced, 0 at the end of the data, negative for a
    // hole or an error in the data (decoding may go on after it) or when nothing is open.
    long Read(uint8_t* dst, int bytes);
    // Back to a raw byte position (0: the start), crosslapping so that a loop point does not click.
    bool RawSeek(int64_t bytePosition);
    // Releases the decoder and closes its source.
    void Clear();

private:
    struct State;
    std::unique_ptr<State> m_state;
    bool m_open = false;
};

} // namespace sys
