/*
 * Drives CAudioManager through an AudioWorld that holds the packs and loose files and advances
 * simulated time, so fades, track ends, frees and playlist moves happen inside m_world.Run. Each
 * fixture test starts from the same sounds and the same random seed, plays through the helpers
 * below, then reads the result back by channel and index with GetTrack and GetTrackName. The tests
 * cover variant picking, the five-place channel limit, case-blind name matching, fades and their
 * deletion a frame later, end reports through the debug log, music halves, channel volumes and
 * pausing everything. Two stand-alone tests check a manager with no sound device and how the
 * global manager pointer follows construction and deletion.
 */
#include "platform/AudioManager.h"
#include "platform/AudioTrack.h"
#include "sys/SoundBuffer.h"
#include "sys/SoundDevice.h"

#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/Random.h"
#include "support/AudioWorld.h"
#include "support/PackWriter.h"

#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// One game frame in seconds as these tests count it; runs that must see a fade through add three
// of these, so both the stop at the fade's end and the deletion on the frame after fall inside the
// run.
constexpr float kFrame = 0.01f;

// 0.1 s one-shot sounds and one loop in the packs, ten 0.1 s music tracks and an ambient loop on disk.
class AudioManagerTest : public testing::Test {
protected:
    void SetUp() override {
        const std::vector<uint8_t> shortTone = ToneOgg(4410);
        // Click and the wind and rain sounds share one buffer. There is no wind00 but there are
        // wind01 to wind03, while rain00 has no numbered siblings; the variant test relies on
        // both.
        m_world.AddPack("sounds.pak", PackWriter()
                                          .Add("sounds\\click.ogg", shortTone)
                                          .Add("sounds\\chime.ogg", ToneOgg(2205, 882.0))
                                          .Add("sounds\\wind01.ogg", shortTone)
                                          .Add("sounds\\wind02.ogg", shortTone)
                                          .Add("sounds\\wind03.ogg", shortTone)
                                          .Add("sounds\\rain00.ogg", shortTone)
                                          .Add("sounds\\loop.ogg", ToneOgg(8820)));
        for (int n = 1; n <= 10; ++n)
            m_world.WriteFile("streams/music/track_" + std::to_string(n) + ".ogg", shortTone);
        m_world.WriteFile("streams/ambient/birds.ogg", ToneOgg(22050));
        // A fixed seed makes the variant picks and the music-half picks repeat from run to run.
        SeedRandom(7);
    }

    CAudioManager& Manager() { return m_world.Manager(); }
    // Counts by asking for rising indices until GetTrack returns null, so it assumes a channel's
    // tracks sit at indices 0 to n-1 with no gaps.
    int TrackCount(int channel) {
        int count = 0;
        while (Manager().GetTrack(channel, count))
            ++count;
        return count;
    }
    // The fourth Play flag is the one PlayLooped sets; the fifth is the one that forces a new
    // track in the pause test.
    bool PlayOnce(const char* name, int channel = AUDIO_CHANNEL_EFFECTS) {
        return Manager().Play(name, channel, false, false, false, 0.0f);
    }
    bool PlayLooped(const char* name, int channel) {
        return Manager().Play(name, channel, false, true, false, 0.0f);
    }
    // Returns 0 when there is no track at the index or its name lacks the prefix; otherwise atoi
    // reads the digits after the prefix and stops at the dot, so "streams\music\track_7.ogg" gives
    // 7.
    int MusicTrackNumber(int index = 0) {
        const char* name = Manager().GetTrackName(AUDIO_CHANNEL_MUSIC, index);
        const char* prefix = "streams\\music\\track_";
        if (!name || std::string(name).rfind(prefix, 0) != 0)
            return 0;
        return std::atoi(name + std::strlen(prefix));
    }
    // Adds tracks 1 to 10 in order; the music-half test treats 1 to 5 as the first half and 6 to
    // 10 as the second.
    void FillMusicPlaylist() {
        for (int n = 1; n <= 10; ++n)
            Manager().AddToPlaylist(("streams\\music\\track_" + std::to_string(n) + ".ogg").c_str(),
                                    AUDIO_CHANNEL_MUSIC);
    }

    AudioWorld m_world;
};

TEST_F(AudioManagerTest, NumberedVariantsArePickedEvenly) {
    std::map<std::string, int> picked;
    // Each play is stopped at once, so the channel never reaches its five places and index 0 is
    // always the track just started. Out of 300 picks each of the three variants should get about
    // 100.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(PlayOnce("sounds\\wind00.ogg"));
        picked[Manager().GetTrackName(AUDIO_CHANNEL_EFFECTS, 0)]++;
        Manager().StopByName("wind", 0.0f);
    }
    ASSERT_EQ(picked.size(), 3u);
    for (const char* variant : {"sounds\\wind01.ogg", "sounds\\wind02.ogg", "sounds\\wind03.ogg"})
        EXPECT_NEAR(picked[variant], 100, 30) << variant;

    // Without variants the name itself plays; names too short or too long for the suffix are safe.
    ASSERT_TRUE(PlayOnce("sounds\\rain00.ogg"));
    EXPECT_STREQ(Manager().GetTrackName(AUDIO_CHANNEL_EFFECTS, 0), "sounds\\rain00.ogg");
    // Each of these names must be refused: too short to carry the numbered suffix, empty, or far
    // longer than any name buffer, and none may crash the lookup.
    for (const std::string& odd : {std::string("00.ogg"), std::string("0"), std::string(""),
                                   "sounds\\" + std::string(300, 'x') + "00.ogg"})
        EXPECT_FALSE(PlayOnce(odd.c_str())) << odd;
}

TEST_F(AudioManagerTest, ChannelHoldsFiveSoundsAndOutOfRangeChannelsNone) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PlayOnce("sounds\\click.ogg"));
    EXPECT_FALSE(PlayOnce("sounds\\click.ogg")) << "a sixth sound on the channel";
    EXPECT_TRUE(PlayOnce("sounds\\click.ogg", 3)) << "another channel has room";
    // This runs longer than the click sounds, so they end and leave their places free.
    m_world.Run(0.2f);
    EXPECT_TRUE(PlayOnce("sounds\\click.ogg")) << "ended sounds free their places";
    // Channels below 0 or at or past the channel count take no sound and have no tracks.
    for (int channel : {-1, 5, 1000}) {
        EXPECT_FALSE(PlayOnce("sounds\\click.ogg", channel));
        EXPECT_EQ(Manager().GetTrack(channel, 0), nullptr);
    }
}

TEST_F(AudioManagerTest, PlayingAPausedNameResumesItUnlessForcedNew) {
    ASSERT_TRUE(PlayLooped("sounds\\loop.ogg", AUDIO_CHANNEL_AMBIENT));
    CAudioTrack* track = Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, 0);
    track->Pause(0.0f);
    EXPECT_FALSE(Manager().IsPlaying("sounds\\loop.ogg"));
    // Names match without regard to case, and playing the name of a paused track resumes that
    // track instead of adding one.
    EXPECT_TRUE(PlayLooped("SOUNDS\\Loop.ogg", AUDIO_CHANNEL_AMBIENT));
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 1);
    EXPECT_TRUE(track->IsPlaying());
    EXPECT_TRUE(Manager().IsPlaying("sounds\\LOOP.ogg"));

    track->Pause(0.0f);
    // With the fifth flag set a new track starts beside the paused one, which stays paused.
    EXPECT_TRUE(Manager().Play("sounds\\loop.ogg", AUDIO_CHANNEL_AMBIENT, false, true, true, 0.0f));
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 2);
    EXPECT_EQ(track->GetState(), AUDIO_TRACK_PAUSED);
}

TEST_F(AudioManagerTest, StopByNameWithoutFadeDeletesTheFirstMatchAndWithAFadeFadesThemAll) {
    ASSERT_TRUE(PlayLooped("sounds\\Wind01.ogg", AUDIO_CHANNEL_AMBIENT));
    ASSERT_TRUE(PlayLooped("sounds\\wind02.ogg", AUDIO_CHANNEL_AMBIENT));
    ASSERT_TRUE(PlayLooped("sounds\\wind03.ogg", AUDIO_CHANNEL_AMBIENT));
    ASSERT_TRUE(PlayLooped("sounds\\loop.ogg", AUDIO_CHANNEL_AMBIENT));
    char text[] = "WIND0";
    // "WIND0" matches Wind01, the first of the three wind tracks, and with no fade only that one
    // goes, leaving wind02, wind03 and loop.
    Manager().StopByName(text, 0.0f);
    EXPECT_STREQ(text, "WIND0") << "the caller's text is left as it was";
    ASSERT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 3);
    EXPECT_STREQ(Manager().GetTrackName(AUDIO_CHANNEL_AMBIENT, 0), "sounds\\wind02.ogg");

    Manager().StopByName(nullptr, 0.0f);
    Manager().StopByName("", 0.0f);
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 3);

    // A one-second fade on every name that contains "wind"; halfway through, the two wind tracks
    // are still there at about half volume.
    Manager().StopByName("wind", 1.0f);
    m_world.Run(0.5f);
    ASSERT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, i)->GetState(), AUDIO_TRACK_FADING_TO_STOP);
        EXPECT_NEAR(Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, i)->GetVolume(), 0.5f, 0.01f);
    }
    // Stopped at the end of the fade, deleted on the frame after.
    m_world.Run(0.5f + 3 * kFrame);
    ASSERT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 1);
    EXPECT_STREQ(Manager().GetTrackName(AUDIO_CHANNEL_AMBIENT, 0), "sounds\\loop.ogg");
}

TEST_F(AudioManagerTest, OnlyEndedOneShotsOfTheEffectsChannelReportSound) {
    CEventLoop interpreter;
    int reports = 0;
    SetDebugLogSink([&](const std::string& line) {
        if (line.rfind("event done: sound ", 0) == 0)
            ++reports;
    });
    // The one-shot on the effects channel must report when it ends. The one-shot on ambient ends
    // silently, and the looped chime never ends.
    ASSERT_TRUE(PlayOnce("sounds\\click.ogg", AUDIO_CHANNEL_EFFECTS));
    ASSERT_TRUE(PlayOnce("sounds\\click.ogg", AUDIO_CHANNEL_AMBIENT));
    ASSERT_TRUE(PlayLooped("sounds\\chime.ogg", AUDIO_CHANNEL_EFFECTS));
    m_world.Run(0.5f);
    SetDebugLogSink(nullptr);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 0) << "the ambient one-shot ended unreported";
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_EFFECTS), 1) << "the loop goes on";
}

TEST_F(AudioManagerTest, MusicHalfPicksFromItsHalfOfThePlaylistAndRestartsOnlyOnAChange) {
    FillMusicPlaylist();
    // With no half chosen, the playlist picks from its first half.
    Manager().StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    const int first = MusicTrackNumber();
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 5);

    // Changing the half stops the playing track at once and starts one from the new half; choosing
    // the same half again keeps the very same track object.
    Manager().SetMusicHalf(1);
    ASSERT_EQ(TrackCount(AUDIO_CHANNEL_MUSIC), 1) << "the first half's track was stopped";
    const CAudioTrack* second = Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0);
    EXPECT_GE(MusicTrackNumber(), 6);
    EXPECT_LE(MusicTrackNumber(), 10);
    Manager().SetMusicHalf(1);
    EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0), second) << "the same half goes on playing";

    // The playlist moves on from track to track, within the half, one at a time.
    std::set<int> heard;
    // Over 300 frames the playlist must pass through all five tracks of the second half, one at a
    // time and never two together.
    for (int frame = 0; frame < 300; ++frame) {
        m_world.Run(kFrame);
        ASSERT_EQ(TrackCount(AUDIO_CHANNEL_MUSIC), 1) << "frame " << frame;
        heard.insert(MusicTrackNumber());
    }
    EXPECT_EQ(heard, (std::set<int>{6, 7, 8, 9, 10}));
}

TEST_F(AudioManagerTest, PlaylistsOfOneOrNoEntryAndAStartWhileRunning) {
    // Channel 3 has no playlist entries, so starting it plays nothing.
    Manager().StartPlaylist(3, 0.0f);
    m_world.Run(0.1f);
    EXPECT_EQ(TrackCount(3), 0) << "an empty playlist plays nothing";

    Manager().AddToPlaylist("streams\\music\\track_4.ogg", AUDIO_CHANNEL_MUSIC);
    // With one entry, that entry stands for either half, so choosing the second half still plays
    // track 4.
    Manager().SetMusicHalf(1);
    EXPECT_EQ(MusicTrackNumber(), 4);
    // Starting a playlist that is already running must not lay a second track over the first.
    Manager().StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_MUSIC), 1) << "no second track over the first";
    for (int i = 0; i < 5; ++i) {
        m_world.Run(0.1f); // the length of the track
        EXPECT_EQ(MusicTrackNumber(), 4) << "the one entry plays again";
    }

    Manager().StopPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_MUSIC), 0);
    m_world.Run(0.2f);
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_MUSIC), 0);
}

TEST_F(AudioManagerTest, PlaylistEntryThatCannotBeOpenedStopsTheMusic) {
    // The same missing file is added twice, so no entry of the playlist can be opened.
    Manager().AddToPlaylist("streams\\music\\missing.ogg", 3);
    Manager().AddToPlaylist("streams\\music\\missing.ogg", 3);
    Manager().StartPlaylist(3, 0.0f);
    m_world.Run(0.5f);
    EXPECT_EQ(TrackCount(3), 0);
}

TEST_F(AudioManagerTest, EffectsVolumeAppliesToChannelsTwoToFourAndMusicKeepsItsOwn) {
    ASSERT_TRUE(PlayLooped("sounds\\loop.ogg", AUDIO_CHANNEL_MOVIE));
    ASSERT_TRUE(PlayLooped("sounds\\loop.ogg", AUDIO_CHANNEL_AMBIENT));
    ASSERT_TRUE(PlayLooped("sounds\\loop.ogg", AUDIO_CHANNEL_MUSIC));
    Manager().SetChannelVolume(0.5f, AUDIO_CHANNEL_EFFECTS);
    // The effects volume reaches every channel except channel 1, the music channel, which keeps
    // its full volume.
    const float expected[] = {0.5f, 1.0f, 0.5f, 0.5f, 0.5f};
    for (int channel = 0; channel < CAudioManager::kChannelCount; ++channel)
        EXPECT_FLOAT_EQ(Manager().GetChannelVolume(channel), expected[channel]) << channel;
    // A channel volume of 0.5 reaches the sound buffer as -1250; full volume reaches it as 0.
    EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_MOVIE, 0)->GetBuffer()->Volume(), -1250);
    EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, 0)->GetBuffer()->Volume(), -1250);
    EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 0)->GetBuffer()->Volume(), 0);

    // Music at half volume: the playlist's tracks start at it.
    Manager().SetChannelVolume(0.5f, AUDIO_CHANNEL_MUSIC);
    FillMusicPlaylist();
    Manager().StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    // Index 1, because the looped sound from above still holds index 0 of the music channel.
    EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_MUSIC, 1)->GetBuffer()->Volume(), -1250);

    // Option levels go up to 11: the volume stops at full.
    Manager().SetChannelVolume(1.1f, AUDIO_CHANNEL_MUSIC);
    EXPECT_FLOAT_EQ(Manager().GetChannelVolume(AUDIO_CHANNEL_MUSIC), 1.0f);
    Manager().SetChannelVolume(0.2f, 5);
    Manager().SetChannelVolume(0.2f, -1);
}

TEST_F(AudioManagerTest, PauseDuringAFadeOutHoldsTheSoundAndResumeLetsItEnd) {
    ASSERT_TRUE(PlayLooped("sounds\\loop.ogg", AUDIO_CHANNEL_AMBIENT));
    ASSERT_TRUE(PlayLooped("sounds\\chime.ogg", AUDIO_CHANNEL_AMBIENT));
    CAudioTrack* fading = Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, 0);
    CAudioTrack* paused = Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, 1);
    // This track is paused by the game itself, before any PauseAll, so ResumeAll must leave it
    // paused.
    paused->Pause(0.0f);
    Manager().StopByName("loop", 1.0f);
    m_world.Run(0.5f);

    // PauseAll freezes the fading track: its play position, its fading state and its half volume
    // all stay put while time passes, and the output is all zero samples.
    Manager().PauseAll();
    const uint32_t heldAt = fading->GetBuffer()->Position();
    const std::vector<int16_t> out = m_world.Run(0.5f); // a window drag still updates
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; })) << "nothing sounds";
    EXPECT_EQ(fading->GetBuffer()->Position(), heldAt);
    EXPECT_EQ(fading->GetState(), AUDIO_TRACK_FADING_TO_STOP);
    EXPECT_NEAR(fading->GetVolume(), 0.5f, 0.01f);
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 2);

    Manager().ResumeAll();
    EXPECT_TRUE(fading->GetBuffer()->IsPlaying());
    EXPECT_FALSE(paused->GetBuffer()->IsPlaying()) << "a track the game paused stays paused";
    m_world.Run(0.5f + 3 * kFrame);
    ASSERT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 1) << "the fade ended and freed its place";
    EXPECT_EQ(Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, 0), paused);
}

// RemoveIdleTracks only acts on the channel it is given: the paused effects track stays.
TEST_F(AudioManagerTest, RemoveIdleTracksKeepsOnlyThePlayingOnes) {
    ASSERT_TRUE(PlayLooped("sounds\\loop.ogg", AUDIO_CHANNEL_AMBIENT));
    ASSERT_TRUE(PlayLooped("sounds\\chime.ogg", AUDIO_CHANNEL_AMBIENT));
    ASSERT_TRUE(PlayLooped("sounds\\chime.ogg", AUDIO_CHANNEL_EFFECTS));
    Manager().GetTrack(AUDIO_CHANNEL_AMBIENT, 0)->Pause(0.0f);
    Manager().GetTrack(AUDIO_CHANNEL_EFFECTS, 0)->Pause(0.0f);
    Manager().RemoveIdleTracks(AUDIO_CHANNEL_AMBIENT);
    ASSERT_EQ(TrackCount(AUDIO_CHANNEL_AMBIENT), 1);
    EXPECT_STREQ(Manager().GetTrackName(AUDIO_CHANNEL_AMBIENT, 0), "sounds\\chime.ogg");
    EXPECT_EQ(TrackCount(AUDIO_CHANNEL_EFFECTS), 1);
    // An index past the last track, or a negative one, gives a null name.
    EXPECT_EQ(Manager().GetTrackName(AUDIO_CHANNEL_AMBIENT, 1), nullptr);
    EXPECT_EQ(Manager().GetTrackName(AUDIO_CHANNEL_AMBIENT, -1), nullptr);
}

TEST(AudioManager, WithoutASoundDeviceTheGameRunsSilent) {
    // An audio driver name that SDL cannot open, so the manager has no sound device to work with.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    TestGameFolder folder;
    folder.WriteFile("streams/music/track_1.ogg", "not even Ogg");
    std::vector<std::string> log;
    SetDebugLogSink([&](const std::string& line) { log.push_back(line); });
    {
        // Init fails, yet every later call must still work with no device and do nothing; leaving
        // this block deletes the manager, which clears the global pointer.
        CAudioManager manager;
        EXPECT_EQ(g_pAudioManager, &manager);
        EXPECT_FALSE(manager.Init());
        EXPECT_FALSE(manager.IsReady());
        EXPECT_EQ(manager.GetDevice(), nullptr);
        manager.AddToPlaylist("streams\\music\\track_1.ogg", AUDIO_CHANNEL_MUSIC);
        manager.SetChannelVolume(0.5f, AUDIO_CHANNEL_EFFECTS);
        manager.StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
        manager.SetMusicHalf(1);
        EXPECT_FALSE(manager.Play("sounds\\click.ogg", AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f));
        manager.Update(0.1f);
        manager.PauseAll();
        manager.ResumeAll();
        EXPECT_EQ(manager.GetTrackName(AUDIO_CHANNEL_MUSIC, 0), nullptr);
        EXPECT_FALSE(manager.IsPlaying("streams\\music\\track_1.ogg"));
        EXPECT_FALSE(manager.IsFinished("streams\\music\\track_1.ogg"));
    }
    SetDebugLogSink(nullptr);
    EXPECT_EQ(g_pAudioManager, nullptr);
    ASSERT_FALSE(log.empty());
    // The first log line must say that the game runs silent.
    EXPECT_NE(log.front().find("silent"), std::string::npos) << log.front();
}

} // namespace

namespace {

// The top level clears the global pointer before it deletes; the manager leaves a pointer of another
// manager alone.
TEST(AudioManagerLifetime, TheGlobalPointerFollowsTheManager) {
    { AudioWorld world; }
    // The manager inside the world went with it, so the pointer starts out null here.
    EXPECT_EQ(g_pAudioManager, nullptr);
    auto* first = new CAudioManager();
    auto* second = new CAudioManager();
    EXPECT_EQ(g_pAudioManager, second);
    // Deleting first, which is no longer the global manager, must leave second in place.
    delete first;
    EXPECT_EQ(g_pAudioManager, second);
    delete second;
    EXPECT_EQ(g_pAudioManager, nullptr);
}

} // namespace
