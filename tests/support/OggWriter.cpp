/*
 * Makes and reads Ogg Vorbis sound in memory for tests. SineTone builds interleaved 16-bit
 * samples. EncodeOggVorbis passes them through VorbisEncoder, which must be started, written and
 * finished in that order, and collects each Ogg page into one byte vector. DecodeOggVorbis reads
 * such bytes back through vorbisfile, using memory callbacks over an OggMemoryStream that tracks a
 * read position in the caller's vector.
 */
#include "support/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

std::vector<int16_t> SineTone(int channels, int rate, double frequency, double seconds, double amplitude) {
    // The frame count rounds to the nearest whole frame, and each frame holds the same value in
    // every channel. The step is the phase per frame, so 441 Hz at 44100 Hz repeats every 100
    // frames.
    const size_t frames = static_cast<size_t>(std::lround(seconds * rate));
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    const double step = 2.0 * std::numbers::pi * frequency / rate;
    for (size_t i = 0; i < frames; ++i) {
        const auto value =
            static_cast<int16_t>(std::lround(std::sin(step * static_cast<double>(i)) * amplitude * 32767.0));
        for (int c = 0; c < channels; ++c)
            samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
    }
    return samples;
}

namespace {

class VorbisEncoder {
public:
    VorbisEncoder() {
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    ~VorbisEncoder() {
        // The stream, block and DSP state exist only once Start got past the encoder setup, so
        // they are cleared only in that case.
        if (m_started) {
            ogg_stream_clear(&m_stream);
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
        }
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }

    bool Start(int channels, int rate, float quality) {
        if (vorbis_encode_init_vbr(&m_info, channels, rate, quality) != 0)
            return false;
        vorbis_analysis_init(&m_dsp, &m_info);
        vorbis_block_init(&m_dsp, &m_block);
        ogg_stream_init(&m_stream, 0x5eed);
        m_started = true;

        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &header, &comments, &codebooks);
        ogg_stream_packetin(&m_stream, &header);
        ogg_stream_packetin(&m_stream, &comments);
        ogg_stream_packetin(&m_stream, &codebooks);
        // The headers end on a page of their own, as decoders expect.
        ogg_page page;
        while (ogg_stream_flush(&m_stream, &page) != 0)
            AppendPage(page);
        return true;
    }

    void Write(const int16_t* samples, size_t frames, int channels) {
        constexpr size_t kChunk = 1024;
        for (size_t done = 0; done < frames; done += kChunk) {
            const size_t count = std::min(kChunk, frames - done);
            // Input goes in at most 1024 frames at a time. Each chunk is split into one float
            // plane per channel and scaled by 1/32768 into [-1, 1).
            float** planes = vorbis_analysis_buffer(&m_dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    planes[c][i] =
                        samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] /
                        32768.0f;
            vorbis_analysis_wrote(&m_dsp, static_cast<int>(count));
            Drain();
        }
    }

    std::vector<uint8_t> Finish() {
        // Writing zero frames marks the end of input, so Drain also emits the last packets and the
        // end-of-stream page.
        vorbis_analysis_wrote(&m_dsp, 0);
        Drain();
        return std::move(m_bytes);
    }

private:
    void Drain() {
        ogg_packet packet;
        ogg_page page;
        // pageout yields only full pages. After the end-of-stream packet, the rest is flushed;
        // otherwise partial pages wait for more data.
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1) {
                ogg_stream_packetin(&m_stream, &packet);
                while (ogg_stream_pageout(&m_stream, &page) != 0)
                    AppendPage(page);
            }
        }
        if (m_stream.e_o_s)
            while (ogg_stream_flush(&m_stream, &page) != 0)
                AppendPage(page);
    }

    void AppendPage(const ogg_page& page) {
        m_bytes.insert(m_bytes.end(), page.header, page.header + page.header_len);
        m_bytes.insert(m_bytes.end(), page.body, page.body + page.body_len);
    }

    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_stream{};
    bool m_started = false;
    std::vector<uint8_t> m_bytes;
};

// Copies whole items only: with 10 bytes left, a size of 4 and a count of 3, it copies 2 items (8
// bytes). A size of 0 returns 0 before the division.
size_t MemoryRead(void* buffer, size_t size, size_t count, void* source) {
    auto* stream = static_cast<OggMemoryStream*>(source);
    if (size == 0)
        return 0;
    const size_t left = stream->data->size() - stream->position;
    const size_t items = std::min(count, left / size);
    std::memcpy(buffer, stream->data->data() + stream->position, items * size);
    stream->position += items * size;
    return items;
}

int MemorySeek(void* source, ogg_int64_t offset, int origin) {
    auto* stream = static_cast<OggMemoryStream*>(source);
    const auto size = static_cast<ogg_int64_t>(stream->data->size());
    // Any origin other than SEEK_CUR or SEEK_END counts from the start. A target before the start
    // or past the end returns -1 and leaves the position unchanged.
    ogg_int64_t base = 0;
    if (origin == SEEK_CUR)
        base = static_cast<ogg_int64_t>(stream->position);
    else if (origin == SEEK_END)
        base = size;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > size)
        return -1;
    stream->position = static_cast<size_t>(target);
    return 0;
}

long MemoryTell(void* source) {
    return static_cast<long>(static_cast<OggMemoryStream*>(source)->position);
}

} // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate,
                                     float quality) {
    if (channels < 1 || channels > 8 || rate <= 0)
        return {};
    VorbisEncoder encoder;
    if (!encoder.Start(channels, rate, quality))
        return {};
    // Only whole frames are encoded: 5 samples with 2 channels give 2 frames, and the last sample
    // is dropped.
    encoder.Write(samples.data(), samples.size() / static_cast<size_t>(channels), channels);
    return encoder.Finish();
}

ov_callbacks OggMemoryCallbacks() {
    // There is no close callback, because the stream only points at the caller's vector.
    return ov_callbacks{MemoryRead, MemorySeek, nullptr, MemoryTell};
}

bool DecodeOggVorbis(const std::vector<uint8_t>& ogg, std::vector<uint8_t>& pcm, int& channels, int& rate) {
    OggMemoryStream stream{&ogg, 0};
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, OggMemoryCallbacks()) != 0)
        return false;
    const vorbis_info* info = ov_info(&file, -1);
    channels = info->channels;
    rate = static_cast<int>(info->rate);
    pcm.clear();
    char block[4096];
    int section = 0;
    int errorsInARow = 0;
    constexpr int kMaxErrorsInARow = 16;
    for (;;) {
        // Asks for little-endian, signed 16-bit output, so pcm holds interleaved 2-byte samples.
        const long got = ov_read(&file, block, sizeof block, 0, 2, 1, &section);
        if (got == 0)
            break;
        if (got < 0) { // a hole in the data; decoding goes on after it, unless nothing follows but errors
            if (++errorsInARow == kMaxErrorsInARow)
                break;
            continue;
        }
        errorsInARow = 0;
        pcm.insert(pcm.end(), block, block + got);
    }
    ov_clear(&file);
    // Returns true even when decoding stopped on errors; only a failed open returns false.
    return true;
}
