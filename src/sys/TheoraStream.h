#pragma once
#include "sys/VideoColour.h"
#include "sys/VideoSource.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <memory>

namespace sys {

// The Theora stream of an Ogg file: found among the file's streams by its first header, its headers read,
// its frames decoded in order. Pages of every other stream (the soundtrack) are passed over.
class TheoraStream {
public:
    ~TheoraStream();
    TheoraStream(const TheoraStream&) = delete;
    TheoraStream& operator=(const TheoraStream&) = delete;

    // Null when the data holds no Theora stream with complete headers and at least one frame, or when the
    // picture is empty or larger than kMaxSide in either direction, or the coded frame around it larger
    // than kMaxFrameSide (the decoder's buffers follow the coded frame, whatever the picture).
    static std::unique_ptr<TheoraStream> Open(std::unique_ptr<VideoSource> source);
    static constexpr int kMaxSide = 4096;
    // The largest picture at the largest offset the format allows (255 pixels), in whole 16-pixel blocks.
    static constexpr int kMaxFrameSide = kMaxSide + 256;

    int Width() const { return static_cast<int>(m_info.pic_width); }
    int Height() const { return static_cast<int>(m_info.pic_height); }
    // Seconds per frame as a fraction, both terms above 0.
    uint32_t FrameRateNumerator() const { return m_info.fps_numerator; }
    uint32_t FrameRateDenominator() const { return m_info.fps_denominator; }
    // The frame count the stream's last page announces; a damaged file may hold fewer.
    int64_t AnnouncedFrameCount() const { return m_announcedFrames; }

    // Goes back to before the first frame. False when the source cannot be read again.
    bool Rewind();
    // Decodes until frame index (counted from 0) is the current one, or the stream ends. Returns the index of
    // the current frame: -1 before the first, below index when the stream ended first.
    int64_t DecodeTo(int64_t index);
    // The current frame's picture in 4-byte pixels, rows of Width() * 4 bytes. False, with the destination
    // untouched, until a frame has been decoded: frames that fail to decode keep the last good picture.
    bool ConvertCurrent(Rgb32Order order, unsigned char* destination);
    // Whether ConvertCurrent would give a picture now.
    bool HasPicture();

private:
    // The decoder's planes of the current frame, when a whole picture was decoded.
    bool CurrentPlanes(th_ycbcr_buffer planes);
    explicit TheoraStream(std::unique_ptr<VideoSource> source);
    bool ReadHeaders();
    bool FindTheoraStart();
    bool HasUsablePicture() const;
    bool ReadPage(ogg_sync_state& sync, ogg_page& page);
    bool NextVideoPacket(ogg_packet& packet);
    int64_t FindLastFrameIndex();

    std::unique_ptr<VideoSource> m_source;
    ogg_sync_state m_sync{};
    ogg_stream_state m_stream{};
    bool m_hasStream = false;
    th_info m_info{};
    th_comment m_comment{};
    th_setup_info* m_setup = nullptr;
    th_dec_ctx* m_decoder = nullptr;
    int64_t m_announcedFrames = 0;
    int64_t m_current = -1;
    bool m_hasPicture = false; // a frame has been decoded since the start
};

} // namespace sys
