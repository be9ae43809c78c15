/*
 * Decodes every generated sample sound and checks its channels, rate, length and peak. It then
 * stores each sound loose in the game folder or in sounds.pak and plays an effect, an ambient loop
 * and a music track through the audio manager.
 */
#include "platform/AudioManager.h"

#include "support/AudioWorld.h"
#include "support/OggWriter.h"
#include "support/PackWriter.h"
#include "support/SampleSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

TEST(SampleSounds, EverySoundDecodesToItsFormatAndLengthAndPlays) {
    const std::vector<SampleSound> sounds = MakeSampleSounds();
    std::set<std::string> paths;
    AudioWorld world;
    PackWriter pack;
    for (const SampleSound& sound : sounds) {
        SCOPED_TRACE(sound.path);
        paths.insert(sound.path);
        std::vector<uint8_t> pcm;
        int channels = 0, rate = 0;
        ASSERT_TRUE(DecodeOggVorbis(sound.ogg, pcm, channels, rate));
        EXPECT_EQ(channels, sound.channels);
        EXPECT_EQ(rate, sound.rate);
        // The expected length is rounded seconds times the rate in frames, times the channels,
        // times 2 bytes per 16-bit sample.
        EXPECT_EQ(pcm.size(), size_t(std::lround(sound.seconds * rate)) * size_t(channels) * 2);
        std::vector<int16_t> samples(pcm.size() / 2);
        std::memcpy(samples.data(), pcm.data(), pcm.size());
        const int16_t peak = *std::max_element(samples.begin(), samples.end());
        // The peak must lie between 3000 and 32000 of the 32767 that 16-bit samples reach.
        EXPECT_GT(peak, 3000) << "audible";
        EXPECT_LT(peak, 32000) << "not clipped";
        if (sound.loose) {
            std::string file = sound.path;
            // Loose files are written under their path with backslashes turned into forward
            // slashes.
            std::replace(file.begin(), file.end(), '\\', '/');
            world.WriteFile(file, sound.ogg);
        } else {
            pack.Add(sound.path, sound.ogg);
        }
    }
    // The 13 distinct paths include ten music tracks, numbered 1 to 10.
    EXPECT_EQ(paths.size(), 13u);
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(paths.count("streams\\music\\track_" + std::to_string(n) + ".ogg")) << n;

    world.AddPack("sounds.pak", pack);
    EXPECT_TRUE(world.Manager().Play("sounds\\click.ogg", AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f));
    EXPECT_TRUE(
        world.Manager().Play("streams\\ambient\\wind.ogg", AUDIO_CHANNEL_AMBIENT, true, true, false, 0.0f));
    EXPECT_TRUE(
        world.Manager().Play("streams\\music\\track_7.ogg", AUDIO_CHANNEL_MUSIC, true, false, false, 0.0f));
}

} // namespace
