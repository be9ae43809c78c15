/*
 * Checks the top level's sound behaviour through AppStartUp, AppUpdate, AppPause, AppResume and
 * AppShutDown, on the headless sound output. SetUp writes ten music streams, turns headless sound
 * on, creates the file cache and a state with chosen option levels, starts the app and then seeds
 * the random picks. The tests read the global audio manager: its channel volumes, which playlist
 * half a track came from, and how far a track's buffer has advanced as the headless device moves
 * on.
 */
#include "app/App.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/Random.h"
#include "core/State.h"
#include "platform/AudioManager.h"
#include "platform/AudioTrack.h"
#include "sys/SoundBuffer.h"
#include "sys/SoundDevice.h"
#include "sys/SoundDeviceHeadless.h"

#include "support/AudioWorld.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The top level with the headless sound output, music files on disk and options read from a fresh state.
// The folder holds no scenes, so the splash the start-up queues cannot open and changes nothing.
class AppAudioTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", m_home.Str().c_str(), 1);
        // Ten tracks give two halves of five: the first half is 1 to 5 and the second is 6 to 10.
        for (int n = 1; n <= 10; ++n)
            WriteStream("streams/music/track_" + std::to_string(n) + ".ogg");
        // Headless sound must be switched on before AppStartUp makes the audio manager.
        sys::SetHeadlessSound(true);
        new CFileCache();
        CState* state = new CState();
        // The first test expects music level 3 to become a volume of 0.3, and every other channel
        // to be at 1.0.
        state->m_options.musicLevel = 3;
        state->m_options.soundLevel = 11; // the options allow up to 11
        AppStartUp();
        // The seed is set after start-up and before any playlist pick, so the tracks chosen are
        // the same on every run.
        SeedRandom(11);
    }
    void TearDown() override {
        AppShutDown();
        sys::SetHeadlessSound(false);
    }
    void WriteStream(const std::string& path) {
        const std::vector<uint8_t> ogg = ToneOgg(44100);
        m_folder.WriteFile(path, std::string_view(reinterpret_cast<const char*>(ogg.data()), ogg.size()));
    }
    // Reads the number after the prefix with atoi, which stops at the ".ogg":
    // "streams\music\track_7.ogg" gives 7. No track, or a name without the prefix, gives 0.
    int MusicTrackNumber() const {
        const char* name = g_pAudioManager->GetTrackName(AUDIO_CHANNEL_MUSIC, 0);
        const char* prefix = "streams\\music\\track_";
        return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0
                   ? std::atoi(name + std::strlen(prefix))
                   : 0;
    }

    TempDir m_home;
    TestGameFolder m_folder;
};

TEST_F(AppAudioTest, StartUpSetsTheVolumesFromTheOptionsAndFillsTheMusicPlaylist) {
    ASSERT_NE(g_pAudioManager, nullptr);
    ASSERT_TRUE(g_pAudioManager->IsReady());
    EXPECT_FLOAT_EQ(g_pAudioManager->GetChannelVolume(AUDIO_CHANNEL_MUSIC), 0.3f);
    for (int channel : {0, 2, 3, 4})
        EXPECT_FLOAT_EQ(g_pAudioManager->GetChannelVolume(channel), 1.0f) << channel;
    EXPECT_EQ(g_pAudioManager->GetTrack(AUDIO_CHANNEL_MUSIC, 0), nullptr) << "filled, not started";

    g_pAudioManager->StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    EXPECT_GE(MusicTrackNumber(), 1);
    EXPECT_LE(MusicTrackNumber(), 5);
    // Switching to half 1 has to change the current track to one numbered 6 to 10.
    g_pAudioManager->SetMusicHalf(1);
    EXPECT_GE(MusicTrackNumber(), 6);
    EXPECT_LE(MusicTrackNumber(), 10);
    EXPECT_FLOAT_EQ(g_pAudioManager->GetTrack(AUDIO_CHANNEL_MUSIC, 0)->GetVolume(), 0.3f);
}

TEST_F(AppAudioTest, FramesUpdateTheSoundsAndThePauseHoldsThem) {
    g_pAudioManager->StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    auto& device = dynamic_cast<sys::SoundDeviceHeadless&>(*g_pAudioManager->GetDevice());
    const CAudioTrack* track = g_pAudioManager->GetTrack(AUDIO_CHANNEL_MUSIC, 0);
    device.Advance(500);
    // While paused, the device advances but the buffer position must not move. After the resume it
    // must move again.
    AppPause();
    const uint32_t heldAt = track->GetBuffer()->Position();
    device.Advance(500);
    EXPECT_EQ(track->GetBuffer()->Position(), heldAt);
    AppResume();
    device.Advance(500);
    EXPECT_NE(track->GetBuffer()->Position(), heldAt);

    // Frames go on until the one-second track has played out and the playlist has moved on.
    for (int frame = 0; frame < 60; ++frame) {
        device.Advance(10);
        AppUpdate(0.01f);
    }
    const CAudioTrack* next = g_pAudioManager->GetTrack(AUDIO_CHANNEL_MUSIC, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_LE(next->GetBuffer()->Position(), 88200u * 6 / 10) << "a new track, started within the last 0.6 s";
    EXPECT_GE(MusicTrackNumber(), 1);
    EXPECT_LE(MusicTrackNumber(), 5);

    // Shutting down must clear the global audio manager.
    AppShutDown();
    EXPECT_EQ(g_pAudioManager, nullptr);
}

} // namespace
