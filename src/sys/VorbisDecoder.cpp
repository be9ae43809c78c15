/*
 * Wraps libvorbisfile, with the OggVorbis_File kept in State. m_open guards every query, so
 * Channels, Rate, Read and RawSeek give 0, OV_EINVAL or false until Open succeeds. Clear releases
 * the file and returns the decoder to its unopened state for another Open.
 */
#include "sys/VorbisDecoder.h"

#include <vorbis/vorbisfile.h>

#include <type_traits>

namespace sys {

static_assert(std::is_same_v<ogg_int64_t, int64_t>, "OvCallbacks hands its seek offset through unchanged");

struct VorbisDecoder::State {
    OggVorbis_File file{};
};

VorbisDecoder::VorbisDecoder() : m_state(std::make_unique<State>()) {}

VorbisDecoder::~VorbisDecoder() {
    Clear();
}

bool VorbisDecoder::Open(void* source, const OvCallbacks& callbacks) {
    if (m_open || !callbacks.read_func)
        return false;
    // The callbacks are copied field by field into libvorbisfile's own struct; the static_assert
    // above keeps the seek offset types identical.
    const ov_callbacks asked{callbacks.read_func, callbacks.seek_func, callbacks.close_func,
                             callbacks.tell_func};
    // libvorbisfile does not close the source when opening fails.
    m_open = ov_open_callbacks(source, &m_state->file, nullptr, 0, asked) == 0;
    return m_open;
}

bool VorbisDecoder::OpenFile(std::FILE* file) {
    if (!file)
        return false;
    return Open(file, OvCallbacks{OV_CALLBACKS_DEFAULT.read_func, OV_CALLBACKS_DEFAULT.seek_func,
                                  OV_CALLBACKS_DEFAULT.close_func, OV_CALLBACKS_DEFAULT.tell_func});
}

int VorbisDecoder::Channels() const {
    const vorbis_info* info = m_open ? ov_info(&m_state->file, -1) : nullptr;
    return info ? info->channels : 0;
}

int VorbisDecoder::Rate() const {
    const vorbis_info* info = m_open ? ov_info(&m_state->file, -1) : nullptr;
    return info ? static_cast<int>(info->rate) : 0;
}

long VorbisDecoder::Read(uint8_t* dst, int bytes) {
    if (!m_open)
        return OV_EINVAL;
    // section receives the logical bitstream number of the decoded data and goes unused.
    int section = 0;
    // Little-endian, 16-bit words, signed.
    return ov_read(&m_state->file, reinterpret_cast<char*>(dst), bytes, 0, 2, 1, &section);
}

bool VorbisDecoder::RawSeek(int64_t bytePosition) {
    return m_open && ov_raw_seek_lap(&m_state->file, bytePosition) == 0;
}

void VorbisDecoder::Clear() {
    if (!m_open)
        return;
    ov_clear(&m_state->file);
    // The struct is reset after ov_clear, so a later Open starts from an empty struct.
    m_state->file = OggVorbis_File{};
    m_open = false;
}

} // namespace sys
