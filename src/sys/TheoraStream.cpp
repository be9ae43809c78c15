#include "sys/TheoraStream.h"

#include <algorithm>

namespace sys {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// The last page of the video is looked for in growing windows at the end of the file: a soundtrack may
// run on well past the picture.
constexpr uint64_t kFirstTailWindow = 64 * 1024;
// A damaged granule position can announce any count; the real end shows when decoding reaches it. This
// bound (over a year at 60 frames a second) only keeps the arithmetic on counts and durations sound.
constexpr int64_t kMaxAnnouncedFrames = int64_t{1} << 31;

bool IsHeaderPacket(const ogg_packet& packet) {
    // Theora headers set the top bit of their first byte; frames clear it (an empty packet repeats a frame).
    return packet.bytes > 0 && (packet.packet[0] & 0x80) != 0;
}

} // namespace

TheoraStream::TheoraStream(std::unique_ptr<VideoSource> source) : m_source(std::move(source)) {
    ogg_sync_init(&m_sync);
    th_info_init(&m_info);
    th_comment_init(&m_comment);
}

TheoraStream::~TheoraStream() {
    if (m_decoder)
        th_decode_free(m_decoder);
    th_setup_free(m_setup);
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
    if (m_hasStream)
        ogg_stream_clear(&m_stream);
    ogg_sync_clear(&m_sync);
}

std::unique_ptr<TheoraStream> TheoraStream::Open(std::unique_ptr<VideoSource> source) {
    if (!source)
        return nullptr;
    std::unique_ptr<TheoraStream> stream(new TheoraStream(std::move(source)));
    if (!stream->ReadHeaders() || !stream->HasUsablePicture())
        return nullptr;
    stream->m_decoder = th_decode_alloc(&stream->m_info, stream->m_setup);
    if (!stream->m_decoder)
        return nullptr;
    const int64_t lastFrame = stream->FindLastFrameIndex();
    if (lastFrame < 0 || !stream->Rewind())
        return nullptr;
    stream->m_announcedFrames = std::min(lastFrame, kMaxAnnouncedFrames - 1) + 1;
    return stream;
}

bool TheoraStream::ReadHeaders() {
    if (!FindTheoraStart())
        return false;
    ogg_packet packet;
    ogg_page page;
    for (;;) {
        const int peeked = ogg_stream_packetpeek(&m_stream, &packet);
        if (peeked < 0)
            return false; // a page of the headers is missing
        if (peeked == 0) {
            if (!ReadPage(m_sync, page))
                return false;
            ogg_stream_pagein(&m_stream, &page);
            continue;
        }
        const int result = th_decode_headerin(&m_info, &m_comment, &m_setup, &packet);
        if (result == 0)
            return true; // the first frame: left in the stream for decoding
        if (result < 0)
            return false;
        ogg_stream_packetout(&m_stream, &packet);
    }
}

// The streams of an Ogg file all begin with a page of their own before any other page; the Theora stream is
// the one whose first packet is a Theora identification header.
bool TheoraStream::FindTheoraStart() {
    ogg_page page;
    while (ReadPage(m_sync, page)) {
        if (!ogg_page_bos(&page)) {
            if (m_hasStream)
                ogg_stream_pagein(&m_stream, &page); // refused unless it belongs to the video
            return m_hasStream;
        }
        if (m_hasStream)
            continue;
        ogg_stream_state probe;
        ogg_stream_init(&probe, ogg_page_serialno(&page));
        ogg_stream_pagein(&probe, &page);
        ogg_packet packet;
        if (ogg_stream_packetpeek(&probe, &packet) == 1 &&
            th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) > 0) {
            ogg_stream_packetout(&probe, &packet);
            m_stream = probe;
            m_hasStream = true;
        } else {
            ogg_stream_clear(&probe);
        }
    }
    return m_hasStream;
}

bool TheoraStream::HasUsablePicture() const {
    const th_info& info = m_info;
    return info.pic_width > 0 && info.pic_height > 0 && info.pic_width <= kMaxSide &&
           info.pic_height <= kMaxSide && info.pic_x + info.pic_width <= info.frame_width &&
           info.pic_y + info.pic_height <= info.frame_height && info.frame_width <= kMaxFrameSide &&
           info.frame_height <= kMaxFrameSide && info.fps_numerator > 0 && info.fps_denominator > 0 &&
           info.pixel_fmt != TH_PF_RSVD;
}

bool TheoraStream::ReadPage(ogg_sync_state& sync, ogg_page& page) {
    for (;;) {
        const int result = ogg_sync_pageout(&sync, &page);
        if (result == 1)
            return true;
        if (result < 0)
            continue; // bytes that were no page were skipped
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(kReadChunk));
        if (!buffer)
            return false;
        const size_t read = m_source->Read(buffer, kReadChunk);
        if (read == 0)
            return false;
        ogg_sync_wrote(&sync, static_cast<long>(read));
    }
}

int64_t TheoraStream::FindLastFrameIndex() {
    const uint64_t size = m_source->Size();
    const int serial = m_stream.serialno;
    for (uint64_t window = kFirstTailWindow;; window *= 4) {
        const uint64_t start = size > window ? size - window : 0;
        if (!m_source->Seek(start))
            return -1;
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        ogg_int64_t lastGranule = -1;
        ogg_page page;
        while (ReadPage(sync, page))
            if (ogg_page_serialno(&page) == serial && ogg_page_granulepos(&page) >= 0)
                lastGranule = ogg_page_granulepos(&page);
        ogg_sync_clear(&sync);
        if (lastGranule >= 0)
            return th_granule_frame(m_decoder, lastGranule);
        if (start == 0)
            return -1;
    }
}

bool TheoraStream::Rewind() {
    if (!m_source->Seek(0))
        return false;
    ogg_sync_reset(&m_sync);
    ogg_stream_reset(&m_stream);
    th_decode_free(m_decoder);
    m_decoder = th_decode_alloc(&m_info, m_setup);
    m_current = -1;
    m_hasPicture = false;
    return m_decoder != nullptr;
}

bool TheoraStream::NextVideoPacket(ogg_packet& packet) {
    ogg_page page;
    for (;;) {
        const int result = ogg_stream_packetout(&m_stream, &packet);
        if (result == 1 && !IsHeaderPacket(packet))
            return true;
        if (result != 0)
            continue; // a header read again after a rewind, or a gap left by a damaged page
        if (!ReadPage(m_sync, page))
            return false;
        ogg_stream_pagein(&m_stream, &page);
    }
}

int64_t TheoraStream::DecodeTo(int64_t index) {
    if (!m_decoder)
        return m_current;
    ogg_packet packet;
    while (m_current < index && NextVideoPacket(packet)) {
        // A damaged packet leaves the previous picture in place; it still takes its frame's time. A frame
        // repeated (TH_DUPFRAME) shows a picture only when one was decoded before it.
        const int result = th_decode_packetin(m_decoder, &packet, nullptr);
        if (result == 0)
            m_hasPicture = true;
        ++m_current;
    }
    return m_current;
}

bool TheoraStream::CurrentPlanes(th_ycbcr_buffer planes) {
    if (!m_decoder || !m_hasPicture || th_decode_ycbcr_out(m_decoder, planes) != 0)
        return false;
    // The planes cover the coded frame; anything else is no picture of this stream.
    return planes[0].data && planes[1].data && planes[2].data && planes[0].width == int(m_info.frame_width) &&
           planes[0].height == int(m_info.frame_height);
}

bool TheoraStream::HasPicture() {
    th_ycbcr_buffer planes;
    return CurrentPlanes(planes);
}

bool TheoraStream::ConvertCurrent(Rgb32Order order, unsigned char* destination) {
    th_ycbcr_buffer planes;
    if (!CurrentPlanes(planes))
        return false;
    VideoPicture picture;
    picture.luma = {planes[0].data, planes[0].stride};
    picture.blue = {planes[1].data, planes[1].stride};
    picture.red = {planes[2].data, planes[2].stride};
    picture.chromaShiftX = m_info.pixel_fmt == TH_PF_444 ? 0 : 1;
    picture.chromaShiftY = m_info.pixel_fmt == TH_PF_420 ? 1 : 0;
    picture.x = static_cast<int>(m_info.pic_x);
    picture.y = static_cast<int>(m_info.pic_y);
    picture.width = Width();
    picture.height = Height();
    ConvertPictureToRgb32(picture, order, destination);
    return true;
}

} // namespace sys
