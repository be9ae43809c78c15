/*
 * Builds a test movie file by encoding grey Theora frames with libtheora and joining their Ogg
 * pages with the pages of a Vorbis file given as bytes. TheoraPages produces whole pages,
 * SplitPages cuts the sound file into pages, and MovieWithSound joins them with both streams'
 * first pages at the front. An empty result means one of the two sides produced no pages.
 */
#include "OggMovieWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstddef>
#include <span>

namespace {

using Page = std::vector<uint8_t>;

void AppendPage(std::vector<Page>& pages, const ogg_page& page) {
    Page bytes(page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    pages.push_back(std::move(bytes));
}

std::vector<Page> TheoraPages(int frames) {
    constexpr int kSize = 32;
    th_info info;
    th_info_init(&info);
    info.frame_width = info.pic_width = kSize;
    info.frame_height = info.pic_height = kSize;
    info.pixel_fmt = TH_PF_420;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.quality = 32;
    info.fps_numerator = 10;
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    std::vector<Page> pages;
    if (!encoder)
        return pages;

    ogg_stream_state stream;
    // Each logical stream in one Ogg file needs its own serial number, so this one must not match
    // the sound file's serial number.
    ogg_stream_init(&stream, 0x7e0);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    ogg_page page;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        // The first header alone on the stream's first page, as Ogg requires.
        if (first)
            while (ogg_stream_flush(&stream, &page) != 0)
                AppendPage(pages, page);
        first = false;
    }
    // The remaining header packets are flushed now, so the first frame starts on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(pages, page);

    // Every plane is mid-grey. Cb and Cr share one buffer of a quarter of the size, since 4:2:0
    // halves both dimensions: 16 by 16 gives 256 bytes.
    std::vector<uint8_t> luma(kSize * kSize, 128), chroma(kSize * kSize / 4, 128);
    th_ycbcr_buffer picture = {{kSize, kSize, kSize, luma.data()},
                               {kSize / 2, kSize / 2, kSize / 2, chroma.data()},
                               {kSize / 2, kSize / 2, kSize / 2, chroma.data()}};
    for (int i = 0; i < frames; ++i) {
        th_encode_ycbcr_in(encoder, picture);
        // The last frame is flagged as the end of the stream, and each frame's packets are flushed
        // to pages of their own.
        while (th_encode_packetout(encoder, i == frames - 1, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_flush(&stream, &page) != 0)
            AppendPage(pages, page);
    }
    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return pages;
}

// Splits an Ogg file into its pages; stops at anything that is not a whole page.
std::vector<Page> SplitPages(std::span<const uint8_t> file) {
    std::vector<Page> pages;
    size_t at = 0;
    while (at + 27 <= file.size() && file[at] == 'O' && file[at + 1] == 'g' && file[at + 2] == 'g' &&
           file[at + 3] == 'S') {
        // The fixed page header is 27 bytes. Byte 26 counts the lacing values that follow it, and
        // their sum is the body length. The first bounds check keeps the lacing table inside the
        // file before it is read.
        const size_t segments = file[at + 26];
        size_t length = 27 + segments;
        if (at + length > file.size())
            break;
        for (size_t s = 0; s < segments; ++s)
            length += file[at + 27 + s];
        if (at + length > file.size())
            break;
        pages.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                           file.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return pages;
}

} // namespace

std::vector<uint8_t> MovieWithSound(const std::vector<uint8_t>& vorbisOgg, int frames) {
    const std::vector<Page> theora = TheoraPages(frames);
    const std::vector<Page> vorbis = SplitPages(vorbisOgg);
    if (theora.empty() || vorbis.empty())
        return {};
    // Every stream's first page comes before any other page.
    std::vector<uint8_t> movie(theora[0]);
    movie.insert(movie.end(), vorbis[0].begin(), vorbis[0].end());
    for (size_t i = 1; i < theora.size(); ++i)
        movie.insert(movie.end(), theora[i].begin(), theora[i].end());
    for (size_t i = 1; i < vorbis.size(); ++i)
        movie.insert(movie.end(), vorbis[i].begin(), vorbis[i].end());
    return movie;
}
