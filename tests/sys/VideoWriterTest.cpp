#include "support/TheoraWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The first page of the video stream holds the identification header alone; its fields are worked out here
// from the Theora header layout (big-endian bit fields) for a 100 x 50 picture at (4, 6) from the top left of
// a 112 x 64 coded frame, 30000/1001 frames a second, 4:2:2, quality 63.
TEST(TheoraWriter, FirstPageHoldsTheIdentificationHeader) {
    TheoraClipSpec spec;
    spec.width = 100;
    spec.height = 50;
    spec.pictureX = 4;
    spec.pictureY = 6;
    spec.fpsNumerator = 30000;
    spec.fpsDenominator = 1001;
    spec.chroma = ChromaLayout::k422;
    spec.frames = 1;
    const auto ogg = EncodeOggTheora(spec, [](int, int, int) { return YCbCr{16, 128, 128}; });
    ASSERT_GE(ogg.size(), 70u);

    const uint8_t pageHeader[] = {'O', 'g', 'g',  'S',  0, 0x02 /* first page */, 0, 0, 0, 0, 0, 0,
                                  0,   0,   0x0a, 0x7e, 0, 0 /* serial */,        0, 0, 0, 0 /* page 0 */};
    EXPECT_EQ(std::memcmp(ogg.data(), pageHeader, sizeof pageHeader), 0);
    EXPECT_EQ(ogg[26], 1) << "one segment";
    EXPECT_EQ(ogg[27], 42) << "a 42-byte packet";

    const uint8_t header[42] = {
        0x80, 't',         'h',  'e',  'o',  'r',  'a',  3,    2, 1, // type, magic, version 3.2.1
        0x00, 0x07,        0x00, 0x04,                               // 7 x 4 macroblocks
        0x00, 0x00,        100,  0x00, 0x00, 50,                     // picture 100 x 50
        4,    64 - 50 - 6,                                     // picture offset; y counts from the bottom
        0x00, 0x00,        0x75, 0x30, 0x00, 0x00, 0x03, 0xe9, // 30000 / 1001
        0x00, 0x00,        0x01, 0x00, 0x00, 0x01,             // pixel aspect 1:1
        0,                                                     // colour space unspecified
        0x00, 0x00,        0x00,                               // no nominal bitrate
        0xfc, 0xd0, // quality 63 (6 bits), keyframe shift 6 (5 bits), 4:2:2 = 2 (2 bits), 3 reserved bits
    };
    for (size_t i = 0; i < sizeof header; ++i)
        EXPECT_EQ(ogg[28 + i], header[i]) << "header byte " << i;
}

} // namespace
