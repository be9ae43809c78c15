#include "support/OggWriter.h"
#include "support/TempDir.h"
#include "support/VideoTestClips.h"
#include "sys/TheoraStream.h"
#include "sys/TheoraVideoManager.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

using sys::TheoraVideoClip;
using sys::TheoraVideoManager;

namespace {

// Writes the bytes to clip.ogg in the folder; returns its path.
std::string WriteFile(const TempDir& folder, const std::vector<uint8_t>& bytes) {
    const std::string path = folder.Str() + "/clip.ogg";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Plays a clip to its end in steps of one frame (10 frames a second) and returns the ramp frames it showed,
// -1 for a step that brought none. Gives up after limit steps.
std::vector<int> PlayThrough(TheoraVideoManager& manager, TheoraVideoClip* clip, int limit = 200) {
    std::vector<int> shown;
    for (int step = 0; step < limit && !clip->isDone(); ++step) {
        shown.push_back(RampFrameIndex(clip->getNextFrame()));
        clip->popFrame();
        manager.update(0.1f);
    }
    return shown;
}

std::vector<int> Count(int frames) {
    std::vector<int> numbers;
    for (int i = 0; i < frames; ++i)
        numbers.push_back(i);
    return numbers;
}

TEST(VideoFile, OpensFromAPathOnDisk) {
    TempDir folder;
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = manager.createVideoClip(WriteFile(folder, RampClip(12, 10)), sys::TH_ARGB);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->getDuration(), 1.2f);
    clip->setAutoRestart(false);
    manager.update(0.55f);
    const sys::TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getBuffer()[0], 255) << "alpha first in mode 3";
    EXPECT_NEAR(frame->getBuffer()[1], std::lround(25 * 255.0 / 219.0), 3) << "frame 5's grey";

    EXPECT_EQ(manager.createVideoClip(folder.Str() + "/missing.ogg", sys::TH_RGBA), nullptr);
    EXPECT_EQ(manager.createVideoClip(folder.Str(), sys::TH_RGBA), nullptr) << "a folder is no clip";
}

// A long clip from disk restarts by reading the file again from the start.
TEST(VideoFile, RestartRereadsTheFile) {
    TempDir folder;
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = manager.createVideoClip(WriteFile(folder, RampClip(40, 10)), sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(PlayThrough(manager, clip), Count(40));
    clip->restart();
    EXPECT_EQ(PlayThrough(manager, clip), Count(40));
}

struct BrokenCase {
    const char* name;
    std::vector<uint8_t> (*make)();
};

// A picture of 16 by 16 in a coded frame of blocks x blocks 16-pixel blocks: the size the decoder's
// buffers follow.
std::vector<uint8_t> CodedFrameOfBlocks(uint16_t blocks) {
    auto packets = VideoPackets(RampClip(2, 10));
    // The identification header: 0x80 "theora", three version bytes, then the frame's width and height
    // in blocks, 16 bits each, most significant byte first.
    for (int at : {10, 12}) {
        packets[0][at] = static_cast<uint8_t>(blocks >> 8);
        packets[0][at + 1] = static_cast<uint8_t>(blocks);
    }
    return OggOfVideoPackets(packets);
}

std::vector<uint8_t> CodedFrameOfGigabytes() {
    return CodedFrameOfBlocks(0xFFFF);
}
std::vector<uint8_t> CodedFrameJustTooLarge() {
    return CodedFrameOfBlocks(sys::TheoraStream::kMaxFrameSide / 16 + 1);
}

std::vector<uint8_t> EmptyData() {
    return {};
}
std::vector<uint8_t> NotOgg() {
    return std::vector<uint8_t>(5000, 0x47);
}
std::vector<uint8_t> SoundOnly() {
    return EncodeOggVorbis(SineTone(1, 22050, 440.0, 0.5), 1, 22050);
}
std::vector<uint8_t> CutInTheHeaders() {
    auto ogg = RampClip(10, 10);
    ogg.resize(200);
    return ogg;
}
std::vector<uint8_t> HeadersWithoutFrames() {
    return RampClip(0, 10);
}
std::vector<uint8_t> ZeroFrameRate() {
    return RampClip(3, 0);
}

class BrokenFile : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFile, GivesNoClip) {
    TheoraVideoManager manager(2);
    EXPECT_EQ(manager.createVideoClipFromMemory(GetParam().make(), sys::TH_RGBA), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Data, BrokenFile,
                         testing::Values(BrokenCase{"Empty", EmptyData}, BrokenCase{"NotOgg", NotOgg},
                                         BrokenCase{"SoundOnly", SoundOnly},
                                         BrokenCase{"CutInTheHeaders", CutInTheHeaders},
                                         BrokenCase{"HeadersWithoutFrames", HeadersWithoutFrames},
                                         BrokenCase{"ZeroFrameRate", ZeroFrameRate},
                                         BrokenCase{"CodedFrameOfGigabytes", CodedFrameOfGigabytes},
                                         BrokenCase{"CodedFrameJustTooLarge", CodedFrameJustTooLarge}),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST(VideoFile, ACodedFrameAtTheBoundStillOpens) {
    TheoraVideoManager manager(2);
    EXPECT_NE(manager.createVideoClipFromMemory(CodedFrameOfBlocks(sys::TheoraStream::kMaxFrameSide / 16),
                                                sys::TH_RGBA),
              nullptr);
}

// Frames that do not decode show no picture: before any good frame there is none to show (the decoder
// has no planes then), and a good frame after them shows as usual.
TEST(VideoFile, FramesThatDoNotDecodeShowNothingUntilOneDoes) {
    auto packets = VideoPackets(RampClip(3, 10));
    ASSERT_EQ(packets.size(), 6u);
    // A keyframe whose reserved bits are set: the decoder refuses it.
    const std::vector<uint8_t> refused = {0x00, 0x70, 0x00, 0x00};
    packets.insert(packets.begin() + 3, {refused, refused});
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = manager.createVideoClipFromMemory(OggOfVideoPackets(packets), sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->getDuration(), 0.5f);
    EXPECT_EQ(PlayThrough(manager, clip), (std::vector<int>{-1, -1, 0, 1, 2}));
}

TEST(VideoFile, UnknownOutputModeGivesNoClip) {
    TheoraVideoManager manager(2);
    EXPECT_EQ(manager.createVideoClipFromMemory(RampClip(2, 10), static_cast<sys::TheoraOutputMode>(1)),
              nullptr);
}

// Frames of noise, so each takes a page or more and a cut or a scratch lands among frames.
std::vector<uint8_t> NoisyRampClip(int frames) {
    TheoraClipSpec spec;
    spec.width = 64;
    spec.height = 64;
    spec.frames = frames;
    spec.fpsNumerator = 10;
    return EncodeOggTheora(spec, [](int frame, int x, int y) {
        // The top-left block stays flat so RampFrameIndex can read it; the rest is noise.
        if (x < 16 && y < 16)
            return YCbCr{static_cast<uint8_t>(16 + 5 * frame), 128, 128};
        const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^
                              (static_cast<unsigned>(y) * 19349663u) ^
                              (static_cast<unsigned>(frame) * 83492791u);
        return YCbCr{static_cast<uint8_t>(16 + hash % 200), static_cast<uint8_t>(64 + hash % 128), 128};
    });
}

TEST(VideoFile, CutShortPlaysTheFramesItHolds) {
    auto ogg = NoisyRampClip(40);
    ogg.resize(ogg.size() * 6 / 10);
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = manager.createVideoClipFromMemory(ogg, sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    const float duration = clip->getDuration();
    EXPECT_GT(duration, 0.5f);
    EXPECT_LT(duration, 3.5f);
    const std::vector<int> shown = PlayThrough(manager, clip);
    EXPECT_TRUE(clip->isDone());
    EXPECT_EQ(shown, Count(static_cast<int>(std::lround(duration * 10))));
}

// Rewrites the granule position of the video's last page (checksum made good) so it announces far more
// frames than the file holds.
std::vector<uint8_t> OverstateLastFrame(const std::vector<uint8_t>& ogg) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    std::memcpy(buffer, ogg.data(), ogg.size());
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    std::vector<std::vector<uint8_t>> pages;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
        pages.push_back(std::move(bytes));
    }
    ogg_sync_clear(&sync);
    std::vector<uint8_t>& last = pages.back();
    const uint64_t granule = uint64_t{5000} << 6; // keyframe 5000 with the writer's granule shift of 6
    for (int i = 0; i < 8; ++i)
        last[6 + i] = static_cast<uint8_t>(granule >> (8 * i));
    page.header = last.data();
    page.header_len = 27 + last[26];
    page.body = last.data() + page.header_len;
    page.body_len = static_cast<long>(last.size()) - page.header_len;
    ogg_page_checksum_set(&page);
    std::vector<uint8_t> out;
    for (const auto& bytes : pages)
        out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

TEST(VideoFile, OverstatedLengthEndsWhereTheFramesDo) {
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip =
        manager.createVideoClipFromMemory(OverstateLastFrame(RampClip(10, 10)), sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->getDuration(), 400.0f);
    std::vector<int> expected = Count(10);
    expected.push_back(
        -1); // the step that asks for frame 10 finds the end: nothing new, and the clip is done
    EXPECT_EQ(PlayThrough(manager, clip), expected);
    EXPECT_TRUE(clip->isDone());
    EXPECT_FLOAT_EQ(clip->getDuration(), 1.0f);
}

struct DamageCase {
    const char* name;
    int startPercent; // where the damage begins, as a share of the file
    int length;
    uint8_t value; // the byte written over it; 0 flips every bit instead
};

class DamagedFile : public testing::TestWithParam<DamageCase> {};

// Damage among the frames (pages lost to checksums, or frames the decoder cannot use) never stops the clip
// from playing to its end on time.
TEST_P(DamagedFile, PlaysToItsEndOnTime) {
    const DamageCase& damage = GetParam();
    auto ogg = NoisyRampClip(40);
    const size_t start = ogg.size() * static_cast<size_t>(damage.startPercent) / 100;
    for (size_t i = start; i < std::min(ogg.size(), start + static_cast<size_t>(damage.length)); ++i)
        ogg[i] = damage.value ? damage.value : static_cast<uint8_t>(~ogg[i]);
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = manager.createVideoClipFromMemory(ogg, sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    const float duration = clip->getDuration();
    EXPECT_LE(duration, 4.0f);
    const std::vector<int> shown = PlayThrough(manager, clip);
    EXPECT_TRUE(clip->isDone());
    EXPECT_LE(shown.size(), 41u);
    EXPECT_EQ(shown.front(), 0);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFile,
                         testing::Values(DamageCase{"ZeroedRun", 40, 3000, 0x00},
                                         DamageCase{"FlippedRun", 30, 500, 0},
                                         DamageCase{"FlippedByte", 50, 1, 0},
                                         DamageCase{"Garbage", 20, 20000, 0x5a},
                                         DamageCase{"FlippedTail", 95, 100000, 0}),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

class MovieWithSound : public testing::TestWithParam<bool> {};

// A movie carries its soundtrack in the same file: the sound is read from it by libvorbisfile, the picture
// by the clip, each passing over the other's pages. (The soundtrack spans several pages: libvorbisfile
// misplaces the start of a soundtrack held in one page that a video page precedes.)
TEST_P(MovieWithSound, BothStreamsAreFound) {
    const bool soundFirst = GetParam();
    const auto pcm = SineTone(2, 22050, 440.0, 3.0);
    const auto movie = EncodeOggTheoraWithSound(
        [] {
            TheoraClipSpec spec;
            spec.width = 16;
            spec.height = 16;
            spec.frames = 30;
            spec.fpsNumerator = 10;
            return spec;
        }(),
        RampPicture(), EncodeOggVorbis(pcm, 2, 22050), soundFirst);
    ASSERT_FALSE(movie.empty());
    TempDir folder;
    const std::string path = WriteFile(folder, movie);

    OggVorbis_File vorbis;
    ASSERT_EQ(ov_fopen(path.c_str(), &vorbis), 0);
    const vorbis_info* info = ov_info(&vorbis, -1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 22050);
    EXPECT_EQ(ov_pcm_total(&vorbis, -1), static_cast<ogg_int64_t>(pcm.size() / 2));
    char chunk[4096];
    int section = 0;
    long decoded = 0;
    for (long got; (got = ov_read(&vorbis, chunk, sizeof chunk, 0, 2, 1, &section)) > 0;)
        decoded += got;
    EXPECT_EQ(decoded, static_cast<long>(pcm.size() * 2));
    ov_clear(&vorbis);

    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = manager.createVideoClip(path, sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->getDuration(), 3.0f);
    EXPECT_EQ(PlayThrough(manager, clip), Count(30));
}

INSTANTIATE_TEST_SUITE_P(Order, MovieWithSound, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "SoundFirst" : "PictureFirst";
                         });

} // namespace
