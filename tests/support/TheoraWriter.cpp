/*
 * Builds Ogg Theora test files in memory with libtheora and libogg, optionally interleaved with an
 * existing Ogg Vorbis file. TheoraEncoder fills th_info from the spec and flushes the header
 * packets into their own pages. It then encodes every frame from the picture callback and flushes
 * one page per frame, stamping each data page with the time its content starts. SplitVorbisPages
 * sorts a Vorbis file's pages into the same shape, and Weave orders first pages, then header
 * pages, then data pages by start time. VideoPackets and OggOfVideoPackets take the video stream
 * apart into packets and rebuild it one packet per page.
 */
#include "support/TheoraWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstring>

namespace {

// One page of a stream with the time its content starts at (where the stream's previous page ended), for
// weaving streams together.
struct TimedPage {
    std::vector<uint8_t> bytes;
    // Seconds; the first data page of a stream starts at 0.
    double start = 0.0;
};

std::vector<uint8_t> PageBytes(const ogg_page& page) {
    std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    return bytes;
}

// The pages of one stream: its first page, its other header pages, and its data pages in order.
struct StreamPages {
    std::vector<uint8_t> first;
    std::vector<std::vector<uint8_t>> headers;
    std::vector<TimedPage> data;
};

class TheoraEncoder {
public:
    // The destructor clears these in reverse order and frees the encoder only if Start allocated
    // one.
    explicit TheoraEncoder(const TheoraClipSpec& spec) : m_spec(spec) {
        th_info_init(&m_info);
        th_comment_init(&m_comment);
        ogg_stream_init(&m_stream, kTheoraWriterSerial);
    }
    ~TheoraEncoder() {
        if (m_encoder)
            th_encode_free(m_encoder);
        ogg_stream_clear(&m_stream);
        th_comment_clear(&m_comment);
        th_info_clear(&m_info);
    }

    bool Start() {
        // Theora codes whole 16-pixel blocks, so the coded frame is the picture offset plus size
        // rounded up: pictureX 3 and width 32 give 35, and (35 + 15) & ~15 is 48.
        const auto roundUp = [](int value) { return static_cast<uint32_t>((value + 15) & ~15); };
        m_info.frame_width = roundUp(m_spec.pictureX + m_spec.width);
        m_info.frame_height = roundUp(m_spec.pictureY + m_spec.height);
        m_info.pic_width = static_cast<uint32_t>(m_spec.width);
        m_info.pic_height = static_cast<uint32_t>(m_spec.height);
        m_info.pic_x = static_cast<uint32_t>(m_spec.pictureX);
        m_info.pic_y = static_cast<uint32_t>(m_spec.pictureY);
        m_info.fps_numerator = m_spec.fpsNumerator;
        m_info.fps_denominator = m_spec.fpsDenominator;
        m_info.aspect_numerator = 1;
        m_info.aspect_denominator = 1;
        m_info.colorspace = TH_CS_UNSPECIFIED;
        m_info.pixel_fmt = m_spec.chroma == ChromaLayout::k420   ? TH_PF_420
                           : m_spec.chroma == ChromaLayout::k422 ? TH_PF_422
                                                                 : TH_PF_444;
        // With a zero target bitrate, libtheora encodes by the quality setting alone.
        m_info.target_bitrate = 0;
        m_info.quality = m_spec.quality;
        m_encoder = th_encode_alloc(&m_info);
        if (!m_encoder)
            return false;

        ogg_packet packet;
        ogg_page page;
        bool first = true;
        // flushheader yields the header packets in turn and returns 0 when none are left. Only the
        // first is flushed at once, so it alone fills the first page; the others go to header
        // pages after the loop.
        while (th_encode_flushheader(m_encoder, &m_comment, &packet) > 0) {
            ogg_stream_packetin(&m_stream, &packet);
            // The identification header has a page of its own, the stream's first.
            if (first && ogg_stream_flush(&m_stream, &page) != 0)
                m_pages.first = PageBytes(page);
            first = false;
        }
        while (ogg_stream_flush(&m_stream, &page) != 0)
            m_pages.headers.push_back(PageBytes(page));
        // Fails if the identification page was never produced.
        return !m_pages.first.empty();
    }

    bool Encode(const TheoraPicture& picture) {
        // In 4:2:0 chroma is halved both ways, in 4:2:2 only across, and in 4:4:4 not at all; a
        // 48x48 frame gives 24x24 chroma planes in 4:2:0.
        const int chromaShiftX = m_info.pixel_fmt == TH_PF_444 ? 0 : 1;
        const int chromaShiftY = m_info.pixel_fmt == TH_PF_420 ? 1 : 0;
        const int width = static_cast<int>(m_info.frame_width);
        const int height = static_cast<int>(m_info.frame_height);
        std::vector<uint8_t> planes[3];
        th_ycbcr_buffer buffer;
        for (int p = 0; p < 3; ++p) {
            buffer[p].width = p == 0 ? width : width >> chromaShiftX;
            buffer[p].height = p == 0 ? height : height >> chromaShiftY;
            buffer[p].stride = buffer[p].width;
            planes[p].assign(static_cast<size_t>(buffer[p].width) * buffer[p].height, 128);
            buffer[p].data = planes[p].data();
        }
        for (int frame = 0; frame < m_spec.frames; ++frame) {
            for (int p = 0; p < 3; ++p) {
                const int shiftX = p == 0 ? 0 : chromaShiftX;
                const int shiftY = p == 0 ? 0 : chromaShiftY;
                for (int row = 0; row < buffer[p].height; ++row)
                    for (int column = 0; column < buffer[p].width; ++column) {
                        // Maps a plane sample to the luma pixel at its top-left, relative to the
                        // picture. Clamping makes the padding outside the picture repeat the
                        // nearest edge colour; in 4:2:0, chroma column 5 with pictureX 0 reads x
                        // 10.
                        const int x = std::clamp((column << shiftX) - m_spec.pictureX, 0, m_spec.width - 1);
                        const int y = std::clamp((row << shiftY) - m_spec.pictureY, 0, m_spec.height - 1);
                        const YCbCr colour = picture(frame, x, y);
                        buffer[p].data[row * buffer[p].stride + column] =
                            p == 0 ? colour.y : (p == 1 ? colour.cb : colour.cr);
                    }
            }
            // A non-zero result means the encoder rejected the frame, and the whole clip fails.
            if (th_encode_ycbcr_in(m_encoder, buffer) != 0)
                return false;
            // The last frame is flagged so the encoder can end the stream with its packet.
            Drain(frame == m_spec.frames - 1);
        }
        return true;
    }

    StreamPages& Pages() { return m_pages; }

private:
    // Each frame ends its page, as movie muxers lay video out, so pages of other streams can fall between.
    void Drain(bool last) {
        ogg_packet packet;
        ogg_page page;
        // Every packet the encoder has ready is queued and then forced out as pages, so a frame's
        // data never waits on a later frame.
        while (th_encode_packetout(m_encoder, last ? 1 : 0, &packet) > 0)
            ogg_stream_packetin(&m_stream, &packet);
        while (ogg_stream_flush(&m_stream, &page) != 0)
            AddDataPage(page);
    }

    void AddDataPage(const ogg_page& page) {
        m_pages.data.push_back({PageBytes(page), m_pageStart});
        // A granule of -1 (no packet ends on the page) keeps the start unchanged. Otherwise the
        // next page starts after the frame the granule ends on: frame 4 at 25/1 fps gives (4 + 1)
        // * 1 / 25 = 0.2 s.
        const ogg_int64_t granule = ogg_page_granulepos(&page);
        if (granule >= 0)
            m_pageStart = static_cast<double>(th_granule_frame(m_encoder, granule) + 1) *
                          m_spec.fpsDenominator / m_spec.fpsNumerator;
    }

    TheoraClipSpec m_spec;
    th_info m_info;
    th_comment m_comment;
    th_enc_ctx* m_encoder = nullptr;
    ogg_stream_state m_stream;
    StreamPages m_pages;
    // Start time in seconds of the next data page to be added.
    double m_pageStart = 0.0;
};

// Splits an Ogg Vorbis file back into its pages. Vorbis headers end on pages with granule position 0.
StreamPages SplitVorbisPages(const std::vector<uint8_t>& ogg) {
    StreamPages pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes to the sync layer in one buffer, so every complete page can be pulled
    // out without further input.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    std::memcpy(buffer, ogg.data(), ogg.size());
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_page page;
    double rate = 0.0;
    double pageStart = 0.0;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        const ogg_int64_t granule = ogg_page_granulepos(&page);
        if (ogg_page_bos(&page)) {
            pages.first = PageBytes(page);
            // Identification header: type 1, "vorbis", version (4 bytes), channels (1), rate (4,
            // little-endian).
            if (page.body_len >= 16) {
                const unsigned char* rateBytes = page.body + 12;
                // The top byte is widened to uint32_t before the 24-bit shift so it is not shifted
                // into an int's sign bit.
                rate = rateBytes[0] | rateBytes[1] << 8 | rateBytes[2] << 16 | uint32_t{rateBytes[3]} << 24;
            }
        } else if (granule == 0) {
            pages.headers.push_back(PageBytes(page));
        } else {
            pages.data.push_back({PageBytes(page), pageStart});
            // A granule of -1, or an unknown rate, keeps the previous start; granule 88200 at
            // 44100 Hz makes the next page start at 2 s.
            if (granule > 0 && rate > 0.0)
                pageStart = static_cast<double>(granule) / rate;
        }
    }
    ogg_sync_clear(&sync);
    return pages;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// soundFirst only decides which first page leads; headers are always video then sound.
std::vector<uint8_t> Weave(const StreamPages& video, const StreamPages* sound, bool soundFirst) {
    std::vector<uint8_t> out;
    // Every stream's first page comes before any other page, then every stream's headers, then the data in
    // the order of the time each page starts at.
    if (sound && soundFirst)
        Append(out, sound->first);
    Append(out, video.first);
    if (sound && !soundFirst)
        Append(out, sound->first);
    for (const auto& page : video.headers)
        Append(out, page);
    if (sound)
        for (const auto& page : sound->headers)
            Append(out, page);
    // Merges the two time-ordered data lists. On equal start times the video page goes first. Once
    // the sound pages run out (always, when sound is null), the first test is true and sound->data
    // is never read.
    size_t v = 0, s = 0;
    const size_t soundPages = sound ? sound->data.size() : 0;
    while (v < video.data.size() || s < soundPages) {
        const bool takeVideo =
            s == soundPages || (v < video.data.size() && video.data[v].start <= sound->data[s].start);
        Append(out, takeVideo ? video.data[v++].bytes : sound->data[s++].bytes);
    }
    return out;
}

std::vector<uint8_t> Encode(const TheoraClipSpec& spec, const TheoraPicture& picture,
                            const std::vector<uint8_t>* oggVorbis, bool soundFirst) {
    // A non-positive size or a negative frame count gives an empty file without creating the
    // encoder. Zero frames is allowed and gives header pages only.
    if (spec.width <= 0 || spec.height <= 0 || spec.frames < 0)
        return {};
    TheoraEncoder encoder(spec);
    if (!encoder.Start() || !encoder.Encode(picture))
        return {};
    if (!oggVorbis)
        return Weave(encoder.Pages(), nullptr, false);
    const StreamPages sound = SplitVorbisPages(*oggVorbis);
    // A Vorbis input without a beginning-of-stream page makes the whole result empty.
    if (sound.first.empty())
        return {};
    return Weave(encoder.Pages(), &sound, soundFirst);
}

} // namespace

std::vector<uint8_t> EncodeOggTheora(const TheoraClipSpec& spec, const TheoraPicture& picture) {
    return Encode(spec, picture, nullptr, false);
}

std::vector<uint8_t> EncodeOggTheoraWithSound(const TheoraClipSpec& spec, const TheoraPicture& picture,
                                              const std::vector<uint8_t>& oggVorbis, bool soundFirst) {
    return Encode(spec, picture, &oggVorbis, soundFirst);
}

// ogg_stream_pagein rejects pages whose serial differs from the writer's, so packets of any other
// stream, such as sound, are skipped.
std::vector<std::vector<uint8_t>> VideoPackets(const std::vector<uint8_t>& ogg) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::memcpy(ogg_sync_buffer(&sync, static_cast<long>(ogg.size())), ogg.data(), ogg.size());
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_stream_state stream;
    ogg_stream_init(&stream, kTheoraWriterSerial);
    std::vector<std::vector<uint8_t>> packets;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.emplace_back(packet.packet, packet.packet + packet.bytes);
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return packets;
}

std::vector<uint8_t> OggOfVideoPackets(std::vector<std::vector<uint8_t>> packets, int headers) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, kTheoraWriterSerial);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet = packets[i].data();
        packet.bytes = static_cast<long>(packets[i].size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == packets.size();
        // Header packets get granule 0. Packet i after them gets frame count i + 1 - headers above
        // the low 6 bits, with 0 below (a keyframe): with 3 headers, packet 3 gets 1 << 6 = 64.
        packet.granulepos = int(i) < headers ? 0 : static_cast<ogg_int64_t>(i + 1 - headers) << 6;
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        // Flushing after each packet puts every packet on a page of its own.
        while (ogg_stream_flush(&stream, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    }
    ogg_stream_clear(&stream);
    return out;
}
