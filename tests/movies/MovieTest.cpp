#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MovieFiles.h"
#include "core/CommandRecord.h"
#include "core/EventLoop.h"
#include "core/NodeInfo.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/AudioTrack.h"
#include "platform/DeviceRenderer.h"
#include "platform/Display.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/AudioWorld.h"
#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/OggMovieWriter.h"
#include "support/OggWriter.h"
#include "support/PackWriter.h"
#include "support/RecordingDevice.h"
#include "sys/Device.h"
#include "sys/TheoraVideoManager.h"
#include "ui/Dialogue.h"
#include "ui/Movie.h"

namespace {

const char* const kPath = "movies\\intro.ogg";

// Full-screen movies over loose files, their sound through an audio manager on the headless output, the
// skip art as fake images of 100 x 40 and the whole screen visible. A "movie" command opens the movie in a
// scene of its own through the scene manager, and waits until that scene reports the movie's end.
class MovieTest : public ::testing::Test {
protected:
    MovieTest() : m_savedVisible(g_rcVisible) {
        g_rcVisible = RECT{0, 0, 1366, 768};
        textures.Add("scenes\\ui\\art\\button_skip.png", 100, 40);
        textures.Add("scenes\\ui\\art\\button_skip_over.png", 100, 40);
    }
    ~MovieTest() override {
        loop.ClearEvents();
        g_rcVisible = m_savedVisible;
        g_MouseX = g_MouseY = 0;
    }

    // 1 s of picture at 10 frames a second with 1 s of sound (shorter sounds in one page are misread).
    void WriteMovieWithSound() { Write(MovieWithSound(ToneOgg(AudioWorld::kRate), 10)); }
    void Write(const std::vector<uint8_t>& bytes) {
        ASSERT_FALSE(bytes.empty());
        audio.WriteFile("movies/intro.ogg", bytes);
    }

    // The main interpreter runs the command line, which waits; with no scene open the scene manager
    // opens the movie's scene at once.
    void RunCommand(const char* line) {
        loop.RunScript(line, nullptr);
        loop.Update(0);
        ASSERT_TRUE(loop.IsCurrentCommand("movie"));
    }
    CMovie* SceneMovie() const {
        return g_pCurrentScene ? static_cast<CMovie*>(g_pCurrentScene->GetMovie()) : nullptr;
    }

    // Game frames of step seconds until the movie reports its end; the seconds it took (or -1).
    float RunUntilEnd(CMovie& movie, float limit, float step = 0.05f) {
        for (float t = 0; t < limit; t += step) {
            audio.Run(step, step);
            videos.update(step);
            if (movie.Update(step))
                return t + step;
        }
        return -1;
    }

    bool SoundPlaying() {
        CAudioTrack* track = audio.Manager().GetTrack(CMovie::kSoundChannel, 0);
        return track && std::string(track->GetName()) == kPath && track->IsPlaying();
    }

    AudioWorld audio;
    sys::TheoraVideoManager videos{2};
    CEventLoop loop;
    CNodeInfo node;
    FakeTextures textures;
    std::unique_ptr<CSceneManager> scenes = std::make_unique<CSceneManager>();

private:
    RECT m_savedVisible;
};

TEST_F(MovieTest, PlaysItsPictureWithItsSoundOnTheMovieChannelAndEndsBoth) {
    WriteMovieWithSound();
    CMovie movie;
    EXPECT_TRUE(movie.Play("intro", false));
    ASSERT_NE(movie.Clip(), nullptr);
    EXPECT_STREQ(movie.GetPath(), kPath);
    ASSERT_NE(movie.GetVideoTexture(), nullptr);
    EXPECT_EQ(movie.GetVideoTexture()->width, movie.Clip()->getWidth());
    EXPECT_EQ(movie.GetVideoTexture()->height, movie.Clip()->getHeight());
    EXPECT_TRUE(SoundPlaying());

    const float ended = RunUntilEnd(movie, 3.0f);
    EXPECT_GE(ended, 0.95f);
    EXPECT_LE(ended, 1.1f);
    EXPECT_EQ(movie.Clip(), nullptr);
    EXPECT_FALSE(SoundPlaying());
    EXPECT_TRUE(movie.Update(0.05f)); // stays ended
}

// The sound is a second of tone and a second of silence under a picture of one second: heard again in
// the movie's second second only when the sound starts over with the picture.
TEST_F(MovieTest, ALoopingMovieStartsPictureAndSoundOverTogetherAndNeverEnds) {
    std::vector<int16_t> sound = SineTone(1, AudioWorld::kRate, 441.0, 1.0);
    sound.resize(size_t(2 * AudioWorld::kRate), 0);
    Write(MovieWithSound(EncodeOggVorbis(sound, 1, AudioWorld::kRate), 10));
    CMovie movie;
    movie.Play("intro", true);
    std::vector<int16_t> output;
    bool ended = false;
    const float step = 0.05f;
    for (int frame = 0; frame < 36; ++frame) {
        std::vector<int16_t> mixed = audio.Run(step, step);
        output.insert(output.end(), mixed.begin(), mixed.end());
        videos.update(step);
        ended |= movie.Update(step);
    }
    EXPECT_FALSE(ended);
    ASSERT_NE(movie.Clip(), nullptr);
    EXPECT_TRUE(SoundPlaying());
    EXPECT_EQ(audio.Manager().GetTrack(CMovie::kSoundChannel, 1), nullptr);

    ASSERT_GE(output.size(), size_t(1.7 * AudioWorld::kRate));
    int loudest = 0;
    for (size_t i = size_t(1.2 * AudioWorld::kRate); i < size_t(1.7 * AudioWorld::kRate); ++i)
        loudest = std::max(loudest, std::abs(int(output[i])));
    EXPECT_GT(loudest, 4000);
}

TEST_F(MovieTest, AMovieMissingFromDiskEndsAtItsFirstUpdate) {
    // In the packs only: movies are loose files.
    PackWriter pack;
    pack.Add(kPath, MovieWithSound(ToneOgg(AudioWorld::kRate), 10));
    audio.AddPack("movies.pak", pack);
    CMovie movie;
    EXPECT_TRUE(movie.Play("intro", false));
    EXPECT_EQ(movie.Clip(), nullptr);
    EXPECT_TRUE(movie.Update(0.0f));
    RecordingDevice device;
    movie.Render();
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(MovieTest, TheSkipButtonSitsInTheTopBarBesideTheRightEdge) {
    struct Case {
        RECT visible;
        RECT skip;
    } cases[] = {
        {{0, 0, 1366, 768}, {1256, 12, 1356, 52}},
        {{100, 0, 1266, 768}, {1156, 12, 1256, 52}},
        {{0, 0, 1366, 700}, {1256, 5, 1356, 45}}, // a bar too low for the button: 5 from the top
    };
    for (const Case& c : cases) {
        g_rcVisible = c.visible;
        CMovie movie;
        const RECT& r = movie.GetSkipRect();
        EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<long>{c.skip.left, c.skip.top, c.skip.right, c.skip.bottom}));
    }
}

TEST_F(MovieTest, ANoskipMovieHasNoButton) {
    RunCommand("movie intro noskip");
    ASSERT_NE(SceneMovie(), nullptr);
    EXPECT_FALSE(SceneMovie()->HasSkipButton());
    CMovie movie;
    EXPECT_FALSE(movie.HasSkipButton());
    EXPECT_TRUE(IsRectEmpty(&movie.GetSkipRect()));
    EXPECT_FALSE(movie.IsOnSkipButton(1300, 30));
}

// The scene's movie answers the interpreter's skip test: a click on the button or Escape ends the
// command a quarter of a second later; a click beside it does nothing.
TEST_F(MovieTest, AClickOnTheButtonOrEscapeSkipsAfterAQuarterSecond) {
    WriteMovieWithSound();
    struct Case {
        const char* command;
        float x, y;
        int key;
        bool skips;
    } cases[] = {
        {"movie intro", 1300, 30, 0, true},         {"movie intro", 1200, 30, 0, false},
        {"movie intro noskip", 1300, 30, 0, false}, {"movie intro noskip", 0, 0, 27, true},
        {"movie intro", 0, 0, ' ', true},           {"movie intro", 0, 0, 'a', false},
    };
    for (const Case& c : cases) {
        scenes = std::make_unique<CSceneManager>();
        RunCommand(c.command);
        ASSERT_NE(SceneMovie(), nullptr);
        g_MouseX = c.x;
        g_MouseY = c.y;
        if (c.key)
            loop.OnChar(c.key);
        else
            loop.OnMouseDown(short(c.x), short(c.y));
        EXPECT_EQ(scenes->NeedsMusicRestart(), c.skips) << "a skip starts the music again at the next change";
        loop.Update(0.2f);
        EXPECT_TRUE(loop.IsCurrentCommand("movie")) << c.command << " " << c.x;
        loop.Update(0.1f);
        EXPECT_EQ(!loop.IsCurrentCommand("movie"), c.skips) << c.command << " " << c.x << " " << c.key;
        loop.ClearEvents();
    }
}

// A second key does not start the skip over; the movie's own end may come before the skip runs out, and
// the skip's countdown then must not complete the command after it.
TEST_F(MovieTest, ASkipRunsOnceAndEndsWithTheMovie) {
    WriteMovieWithSound();
    InterpreterLog log;
    RunCommand("movie intro, say next, wait 5");
    loop.OnChar(27);
    EXPECT_FLOAT_EQ(loop.GetTimer(), 0.25f);
    loop.Update(0.1f);
    loop.OnChar(' ');
    EXPECT_FLOAT_EQ(loop.GetTimer(), 0.15f);
    for (int frame = 0; frame < 40 && loop.IsCurrentCommand("movie"); ++frame) {
        videos.update(0.05f);
        scenes->Update(0.05f);
    }
    ASSERT_FALSE(loop.IsCurrentCommand("movie")) << "the movie scene reports the end";
    EXPECT_EQ(loop.GetTimer(), 0.0f);
    loop.Update(0.0f); // "say next" starts and ends
    loop.Update(0.0f); // "wait 5" starts
    loop.Update(0.3f);
    EXPECT_TRUE(loop.IsCurrentCommand("wait", "5"));
}

TEST_F(MovieTest, SubtitlesRunInACaptionBoxWhenTheTableHasRowsForTheMovie) {
    WriteMovieWithSound();
    PackWriter pack;
    pack.Add("text\\intro.txt", std::string("intro\t1\tNarrator\tLong ago\t0\t0\t2\n"));
    pack.Add("text\\outro.txt", std::string("other\t1\tNarrator\tNot this one\t0\t0\t2\n"));
    audio.AddPack("text.pak", pack);

    CMovie movie;
    movie.Play("intro", false);
    ASSERT_NE(movie.GetSubtitles(), nullptr);
    EXPECT_TRUE(movie.GetSubtitles()->IsCaptionMode());
    EXPECT_TRUE(movie.GetSubtitles()->IsActive());
    ASSERT_NE(movie.GetSubtitles()->GetCurrentLine(), nullptr);
    EXPECT_EQ(movie.GetSubtitles()->GetCurrentLine()->text, "Long ago");

    CMovie untitled;
    untitled.Play("outro", false);
    EXPECT_EQ(untitled.GetSubtitles(), nullptr);
}

// The movie area is 1280 by 640 at (43, 64): a smaller picture sits in its middle.
TEST_F(MovieTest, DrawsAPictureSmallerThanTheMovieAreaOpaqueInItsMiddle) {
    struct Case {
        int width, height;
        int left, top;
    };
    const Case cases[] = {{64, 32, 43 + 608, 64 + 304}, {1280, 32, 43, 64 + 304}, {64, 640, 43 + 608, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Write(SolidClip(c.width, c.height, 2, 10, kGreen));
        CMovie movie;
        movie.Play("intro", false);
        videos.update(0.05f);
        movie.Update(0.05f);
        sys::Device device{nullptr};
        CDeviceRenderer renderer{device};
        movie.Render();
        const int right = c.left + c.width - 1, bottom = c.top + c.height - 1;
        for (auto [x, y] : {std::pair{c.left, c.top}, std::pair{right, bottom}})
            EXPECT_TRUE(Near(device.ReadPixel(x, y), 0x00FF00))
                << x << "," << y << " " << std::hex << device.ReadPixel(x, y);
        for (auto [x, y] : {std::pair{c.left - 1, c.top}, std::pair{c.left, c.top - 1},
                            std::pair{right + 1, bottom}, std::pair{right, bottom + 1}})
            EXPECT_TRUE(Near(device.ReadPixel(x, y), 0x000000)) << x << "," << y;
    }
}

// The picture is converted straight into the texture: a red clip gives opaque red 0xAARRGGBB pixels,
// each frame as it comes.
TEST_F(MovieTest, TheTextureHoldsEachFramesColoursInItsOwnPixelOrder) {
    Write(SolidClip(64, 32, 2, 10, kRed));
    CMovie movie;
    movie.Play("intro", false);
    videos.update(0.05f);
    movie.Update(0.05f);
    ASSERT_NE(movie.GetVideoTexture(), nullptr);
    const sys::Texture& texture = *movie.GetVideoTexture()->texture;
    for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 31}, std::pair{17, 9}}) {
        EXPECT_EQ(texture.Pixel(x, y) >> 24, 0xFFu);
        EXPECT_TRUE(Near(texture.Pixel(x, y), 0xFF0000)) << std::hex << texture.Pixel(x, y);
    }
}

TEST_F(MovieTest, DrawsTheHoverButtonOverTheButton) {
    Write(SolidClip(64, 32, 2, 10, kGreen));
    CMovie movie;
    movie.Play("intro", false);
    videos.update(0.05f);
    movie.Update(0.05f);
    RecordingDevice device;
    g_MouseX = 1300.7f;
    g_MouseY = 51.9f;
    movie.Render();
    EXPECT_EQ(device.DrawnTextures(), (std::vector<std::string>{kPath, "scenes\\ui\\art\\button_skip.png",
                                                                "scenes\\ui\\art\\button_skip_over.png"}));
    EXPECT_EQ(device.Draws()[0].blend, BlendState::Opaque);
    EXPECT_FLOAT_EQ(device.Draws()[1].X(), 1256.0f);
    EXPECT_FLOAT_EQ(device.Draws()[1].Y(), 12.0f);
    device.Clear();
    g_MouseY = 52.0f;
    movie.Render();
    EXPECT_EQ(device.DrawnTextures().size(), 2u);
}

} // namespace
