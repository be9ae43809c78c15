/*
 * Round-trips sine tones through the test support's Ogg Vorbis encoder and decoder. The encoded
 * bytes must start an Ogg page. Decoding must give back the channel count, rate and exact sample
 * count, and each channel must still carry the tone near its amplitude. Bytes that are not Ogg,
 * and a stream cut short, must be refused.
 */
#include "support/SoundToneAnalysis.h"
#include "support/OggWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct ToneCase {
    int channels;
    int rate;
    double seconds;
};

class OggWriterRoundTrip : public testing::TestWithParam<ToneCase> {};

TEST_P(OggWriterRoundTrip, DecodesToTheWrittenLengthAndTone) {
    const ToneCase& tone = GetParam();
    constexpr double kFrequency = 440.0;
    constexpr double kAmplitude = 0.5;
    const auto pcm = SineTone(tone.channels, tone.rate, kFrequency, tone.seconds, kAmplitude);
    const auto ogg = EncodeOggVorbis(pcm, tone.channels, tone.rate);
    ASSERT_FALSE(ogg.empty());
    // "OggS" is the capture pattern that begins every Ogg page.
    ASSERT_EQ(std::memcmp(ogg.data(), "OggS", 4), 0);

    std::vector<uint8_t> decoded;
    int channels = 0, rate = 0;
    ASSERT_TRUE(DecodeOggVorbis(ogg, decoded, channels, rate));
    EXPECT_EQ(channels, tone.channels);
    EXPECT_EQ(rate, tone.rate);
    // decoded holds bytes, two per 16-bit sample, so any padding or lost frames from the lossy
    // codec show as a size mismatch.
    ASSERT_EQ(decoded.size(), pcm.size() * 2) << "every written frame comes back, and no more";

    std::vector<int16_t> samples(decoded.size() / 2);
    std::memcpy(samples.data(), decoded.data(), decoded.size());
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (int channel = 0; channel < channels; ++channel) {
        const auto signal = tone::Channel(samples, channels, channel, 0, frames);
        // Half of full scale, about 16384, is allowed 5 % (about 1638) either way, room for lossy
        // coding.
        EXPECT_NEAR(tone::MagnitudeAt(signal, kFrequency, rate), kAmplitude * 32767, 0.05 * 32767);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OggWriterRoundTrip,
                         testing::Values(ToneCase{1, 22050, 1.0}, ToneCase{2, 44100, 0.5},
                                         ToneCase{1, 11025, 0.3}, ToneCase{2, 48000, 0.25},
                                         ToneCase{1, 32000, 0.01}),
                         [](const testing::TestParamInfo<ToneCase>& info) {
                             return std::to_string(info.param.channels) + "ch_" +
                                    std::to_string(info.param.rate) + "Hz";
                         });

TEST(OggWriter, DataThatIsNotOggIsRefused) {
    std::vector<uint8_t> decoded;
    int channels = 0, rate = 0;
    // A run of one repeated byte holds no Ogg page.
    std::vector<uint8_t> junk(4096, 0x5a);
    EXPECT_FALSE(DecodeOggVorbis(junk, decoded, channels, rate));
    auto ogg = EncodeOggVorbis(SineTone(1, 22050, 440.0, 0.2), 1, 22050);
    ogg.resize(ogg.size() / 8); // the headers alone, cut short
    EXPECT_FALSE(DecodeOggVorbis(ogg, decoded, channels, rate));
}

} // namespace
