#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MovieFiles.h"
#include "core/CommandRecord.h"
#include "core/EventLoop.h"
#include "platform/DeviceRenderer.h"
#include "scene/ObjMovie.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/GameLooks.h"
#include "support/InterpreterLog.h"
#include "support/MemoryStream.h"
#include "support/ObjectWriter.h"
#include "support/RecordingDevice.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"
#include "support/TestGameFolder.h"
#include "support/VideoTestClips.h"
#include "sys/Device.h"
#include "sys/TheoraVideoManager.h"

namespace {

// The 'BNKX' chunk as it lies on disk after the sprite's chunk: the tag's characters reversed, a field
// count (ignored), the loop flag.
std::vector<uint8_t> LoopChunk(uint8_t loop) {
    return {0x58, 0x4B, 0x4E, 0x42, 0x01, 0x00, loop};
}

// The frame of a ramp clip (RampClip) in a video object's frame buffer; -1 while it holds none.
int RampFrame(CObjMovie& movie) {
    const std::vector<uint8_t>& b = movie.FrameBuffer();
    return b[3] == 0 ? -1 : RampFrameOfGrey(b[0]);
}

// Video objects over loose clips in a game folder, the video manager moved on by hand as the frame loop
// does, and the main interpreter. "note" is no verb of the game: the done actions' notes show in the
// interpreter's log.
class ObjMovieTest : public ::testing::Test {
protected:
    ~ObjMovieTest() override { loop.ClearEvents(); }
    std::vector<std::string> Notes() const { return log.Started({"note"}); }

    void WriteClip(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_FALSE(bytes.empty());
        folder.WriteFile("movies/" + name, std::string(bytes.begin(), bytes.end()));
    }

    // A video object read from a record of the clip, with the chunk bytes (if any) after the sprite's,
    // shown as the scene would.
    std::unique_ptr<CObjMovie> Read(const std::string& clip, const std::vector<uint8_t>& chunk,
                                    const TextPairs& actions = {}) {
        ObjectRecord record;
        record.name = "movies\\" + clip;
        record.x = 100;
        record.y = 50;
        record.actions = actions;
        std::vector<uint8_t> bytes = ObjectWriter::Sprite(record);
        bytes.erase(bytes.begin(), bytes.begin() + 4); // the type tag, which the object table reads
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        MemoryStream stream(bytes);
        auto movie = std::make_unique<CObjMovie>();
        movie->Read(stream);
        movie->Show();
        return movie;
    }

    // Game frames of step seconds: the manager moves the clips on after the objects, as the frame does.
    void Run(CObjMovie& movie, float seconds, float step = 0.25f) {
        for (float t = 0; t < seconds - 1e-4f; t += step) {
            movie.Update(step);
            loop.Update(step);
            manager.update(step);
        }
    }

    // The first pixel of the frame buffer as 0xRRGGBB (the buffer holds B,G,R,A).
    static uint32_t FirstPixel(CObjMovie& movie) {
        const std::vector<uint8_t>& b = movie.FrameBuffer();
        return uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    }

    TestGameFolder folder;
    sys::TheoraVideoManager manager{2};
    InterpreterLog log;
    CEventLoop loop;
};

TEST_F(ObjMovieTest, ReadsTheLoopFlagAndSizesItselfToTheClip) {
    WriteClip("fire.ogg", GreyRamp(48, 32, 2, 10));
    auto once = Read("fire.ogg", LoopChunk(0));
    EXPECT_FALSE(once->IsLooping());
    ASSERT_NE(once->Clip(), nullptr);
    EXPECT_EQ(once->m_nWidth, 48);
    EXPECT_EQ(once->m_nHeight, 32);
    EXPECT_EQ(once->FrameBuffer().size(), 48u * 32u * 4u);
    ASSERT_NE(once->GetMovieTexture(), nullptr);
    EXPECT_EQ(once->GetMovieTexture()->width, 48);

    // Without the chunk (or with another tag there) the object loops and the stream is set back.
    EXPECT_TRUE(Read("fire.ogg", {})->IsLooping());
    EXPECT_TRUE(Read("fire.ogg", {'S', 'P', 'R', 'T', 1, 0, 0})->IsLooping());
}

TEST_F(ObjMovieTest, AClipMissingFromDiskIsNotOpenedAndTheObjectStaysInert) {
    auto movie = Read("absent.ogg", LoopChunk(0));
    EXPECT_EQ(movie->Clip(), nullptr);
    EXPECT_FALSE(movie->LoadTexture("movies\\absent.ogg"));
    movie->Pause();
    EXPECT_FALSE(movie->IsPaused());
    Run(*movie, 1.0f);
    EXPECT_EQ(movie->GetTime(), 0.0f);
    RecordingDevice device;
    movie->Render();
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(ObjMovieTest, AClipEndingRunsItsDoneActionOnceCompletesTheWaitAndHoldsTheLastFrame) {
    WriteClip("once.ogg", GreyRamp(32, 32, 4, 1)); // 4 s
    // The wait keeps the done action's queue busy, so its this object can be seen.
    auto movie = Read("once.ogg", LoopChunk(0), {{"done", "note finished, wait 100"}});
    loop.RunScript("waitfor movieobj", nullptr);
    loop.Update(0);
    ASSERT_TRUE(loop.IsBusy());

    Run(*movie, 3.75f);
    EXPECT_TRUE(Notes().empty());
    EXPECT_TRUE(loop.IsBusy());
    Run(*movie, 0.25f);
    loop.Update(0);
    EXPECT_EQ(Notes(), std::vector<std::string>{"note finished"});
    EXPECT_EQ(loop.GetThisObject(), movie.get()) << "the done action runs with the object as this";
    EXPECT_FALSE(loop.IsCurrentCommand("waitfor"));
    EXPECT_TRUE(movie->IsPaused());
    EXPECT_EQ(movie->GetTime(), 0.0f);
    EXPECT_TRUE(Near(FirstPixel(*movie), 0x8C8C8C)) << std::hex << FirstPixel(*movie); // grey 136

    Run(*movie, 6.0f);
    EXPECT_EQ(Notes().size(), 1u);
    EXPECT_TRUE(Near(FirstPixel(*movie), 0x8C8C8C));
}

// Shown again, a clip that has played once stays on its last frame and reports nothing more; an
// explicit play starts it from its first frame.
TEST_F(ObjMovieTest, AFinishedClipStaysFinishedUntilPlayedAgainFromTheStart) {
    WriteClip("once.ogg", GreyRamp(32, 32, 4, 1)); // 4 s
    auto movie = Read("once.ogg", LoopChunk(0), {{"done", "note finished"}});
    Run(*movie, 4.0f);
    loop.Update(0);
    ASSERT_EQ(Notes().size(), 1u);
    ASSERT_TRUE(movie->IsFinished());
    movie->Hide();
    movie->Show();
    EXPECT_TRUE(movie->IsPaused());
    Run(*movie, 6.0f);
    loop.Update(0);
    EXPECT_EQ(Notes().size(), 1u);
    EXPECT_TRUE(Near(FirstPixel(*movie), 0x8C8C8C)) << std::hex << FirstPixel(*movie); // the last frame

    movie->Play();
    EXPECT_FALSE(movie->IsFinished());
    Run(*movie, 0.25f);
    EXPECT_TRUE(Near(FirstPixel(*movie), 0x101010)) << std::hex << FirstPixel(*movie); // the first frame
    Run(*movie, 3.75f);
    loop.Update(0);
    EXPECT_EQ(Notes().size(), 2u);
}

// Four frames a second, one frame a step: the first frame shows as the clip starts, and every pass, the
// first included, shows the frames in order up to the last, then the first again at its wrap.
TEST_F(ObjMovieTest, ALoopingClipShowsEveryFrameOfEveryPass) {
    WriteClip("loop.ogg", RampClip(4, 4)); // 1 s
    auto movie = Read("loop.ogg", LoopChunk(1));
    std::vector<int> shown{RampFrame(*movie)};
    for (int i = 0; i < 12; ++i) {
        Run(*movie, 0.25f);
        shown.push_back(RampFrame(*movie));
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0}));
}

// A 25-frame-a-second clip of 24 frames at the update rates a game meets: after every update the picture
// is the frame due at the time played, so a clip played once comes to rest on its last frame however the
// updates fall, and a looping one shows its last frame in its first pass as in the others whenever an
// update falls in that frame's time.
TEST_F(ObjMovieTest, ThePictureIsTheFrameDueAtTheTimePlayedAndTheLastAtTheEnd) {
    WriteClip("ramp.ogg", RampClip(24, 25)); // 0.96 s
    for (int rate : {10, 25, 30, 60}) {
        SCOPED_TRACE(std::to_string(rate) + " updates a second");
        const float step = 1.0f / float(rate);
        auto once = Read("ramp.ogg", LoopChunk(0));
        EXPECT_EQ(RampFrame(*once), 0) << "the first frame shows as the clip starts";
        for (int k = 1; !once->IsFinished(); ++k) {
            ASSERT_LE(k, rate) << "a clip of less than a second ends within a second";
            Run(*once, step, step);
            if (!once->IsFinished()) {
                EXPECT_EQ(RampFrame(*once), std::min(25 * k / rate, 23)) << "update " << k;
            }
        }
        EXPECT_EQ(RampFrame(*once), 23) << "the clip rests on its last frame";
        Run(*once, 1.0f, step);
        EXPECT_EQ(RampFrame(*once), 23);

        if (step > 1.0f / 25)
            continue; // updates further apart than the frames pass some of them over, the last one too
        auto looping = Read("ramp.ogg", LoopChunk(1));
        std::vector<std::vector<int>> passes(1);
        float before = 0;
        while (passes.size() < 4) {
            Run(*looping, step, step);
            if (looping->GetTime() < before)
                passes.emplace_back();
            before = looping->GetTime();
            passes.back().push_back(RampFrame(*looping));
        }
        for (size_t pass = 0; pass < 3; ++pass) {
            EXPECT_TRUE(std::is_sorted(passes[pass].begin(), passes[pass].end())) << "pass " << pass + 1;
            EXPECT_EQ(passes[pass].back(), 23) << "pass " << pass + 1;
        }
    }
}

// A wrap carries the time past the clip's end into the next pass, so N passes last N clip lengths
// however the frames fall on it, and the picture is the frame due at the time carried over.
TEST_F(ObjMovieTest, ALoopingClipCarriesTheTimePastItsEndIntoTheNextPass) {
    WriteClip("loop.ogg", GreyRamp(32, 32, 4, 4)); // 1 s, a frame every 0.25 s
    auto movie = Read("loop.ogg", LoopChunk(1));
    // Frame n of the ramp, in full-range grey.
    auto grey = [](int frame) { return uint32_t(40 * frame * 255 / 219) * 0x010101u; };
    constexpr float kStep = 0.375f; // three steps run 0.125 s past the end
    int wraps = 0;
    float before = 0;
    for (int i = 0; i < 64; ++i) { // 24 s
        Run(*movie, kStep, kStep);
        const float time = movie->GetTime();
        if (time < before)
            ++wraps;
        before = time;
        EXPECT_TRUE(Near(FirstPixel(*movie), grey(int(time * 4))))
            << i << " at " << time << ": " << std::hex << FirstPixel(*movie);
    }
    EXPECT_EQ(wraps, 24);
    EXPECT_EQ(movie->GetTime(), 0.0f);

    // A frame longer than the clip keeps what is left of it too.
    Run(*movie, 2.625f, 2.625f);
    EXPECT_EQ(movie->GetTime(), 0.625f);
    EXPECT_TRUE(Near(FirstPixel(*movie), grey(2))) << std::hex << FirstPixel(*movie);
}

TEST_F(ObjMovieTest, HiddenPausesTheClipAndItsTimeAndShowingContinues) {
    WriteClip("once.ogg", GreyRamp(32, 32, 4, 1));
    auto movie = Read("once.ogg", LoopChunk(0), {{"done", "note finished"}});
    Run(*movie, 2.0f);
    EXPECT_FLOAT_EQ(movie->GetTime(), 2.0f);
    movie->Hide();
    Run(*movie, 5.0f);
    EXPECT_FLOAT_EQ(movie->GetTime(), 2.0f);
    EXPECT_TRUE(Notes().empty());
    movie->Show();
    Run(*movie, 1.75f);
    EXPECT_TRUE(Notes().empty());
    Run(*movie, 0.25f);
    EXPECT_EQ(Notes().size(), 1u);
}

TEST_F(ObjMovieTest, ADoneActionHideThisHidesTheObjectWithoutAScript) {
    WriteClip("once.ogg", GreyRamp(32, 32, 2, 2));
    auto movie = Read("once.ogg", LoopChunk(0), {{"done", "Hide This"}});
    Run(*movie, 1.0f);
    loop.Update(0);
    EXPECT_FALSE(movie->IsVisible());
    EXPECT_FALSE(loop.IsBusy());
}

TEST_F(ObjMovieTest, ALoopingClipStartsOverAndNeverReportsItsEnd) {
    WriteClip("loop.ogg", GreyRamp(32, 32, 2, 2)); // 1 s
    auto movie = Read("loop.ogg", LoopChunk(1), {{"done", "note finished"}});
    Run(*movie, 0.75f);
    EXPECT_TRUE(Near(FirstPixel(*movie), 0x3A3A3A)) << std::hex << FirstPixel(*movie); // second frame
    Run(*movie, 0.25f); // at the end: starts over
    EXPECT_FLOAT_EQ(movie->GetTime(), 0.0f);
    EXPECT_FALSE(movie->IsPaused());
    Run(*movie, 0.25f);
    EXPECT_TRUE(Near(FirstPixel(*movie), 0x000000)) << std::hex << FirstPixel(*movie); // first frame again
    Run(*movie, 5.0f);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(ObjMovieTest, HitsItsWholeRectangleAndOnlyWhenShownIfAsked) {
    WriteClip("fire.ogg", SolidClip(48, 32, 1, 10, {16, 128, 128}));
    auto movie = Read("fire.ogg", {});
    struct Case {
        short x, y;
        bool hit;
    } cases[] = {{100, 50, true}, {147, 81, true}, {148, 60, false}, {120, 82, false}, {99, 60, false}};
    for (const Case& c : cases)
        EXPECT_EQ(movie->HitTestImage(c.x, c.y, true, true), c.hit) << c.x << "," << c.y;
    movie->Hide();
    EXPECT_FALSE(movie->HitTestImage(110, 60, true, true));
    EXPECT_TRUE(movie->HitTestImage(110, 60, true, false));
}

TEST_F(ObjMovieTest, ReleasingTheTextureClosesTheClipAndDestroyingAfterTheManagerIsSafe) {
    WriteClip("fire.ogg", GreyRamp(32, 32, 2, 10));
    auto movie = Read("fire.ogg", {});
    movie->ReleaseTexture();
    EXPECT_EQ(movie->Clip(), nullptr);
    EXPECT_TRUE(movie->FrameBuffer().empty());
    EXPECT_EQ(movie->GetMovieTexture(), nullptr);

    auto outlived = std::make_unique<sys::TheoraVideoManager>(2);
    auto orphan = Read("fire.ogg", {});
    ASSERT_NE(orphan->Clip(), nullptr);
    outlived.reset();
    EXPECT_EQ(orphan->Clip(), nullptr);
    orphan->Update(0.25f);
    orphan.reset();
}

// The object table builds video objects for their tag, and the script verbs reach them by name.
TEST_F(ObjMovieTest, ScriptsPauseAndResumeAVideoObjectOfTheCurrentScene) {
    WriteClip("fire.ogg", GreyRamp(32, 32, 4, 1));
    CScene scene;
    scene.Load(nullptr); // an empty object table
    CScene* saved = g_pCurrentScene;
    g_pCurrentScene = &scene;
    auto* movie = dynamic_cast<CObjMovie*>(scene.GetObjects()->CreateObject(ObjTag::Movie));
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->Load("movies\\fire.ogg"));
    movie->Show();
    Run(*movie, 1.0f);

    loop.RunScript("pause movie fire", nullptr);
    loop.Update(0);
    EXPECT_TRUE(movie->IsPaused());
    Run(*movie, 1.0f);
    EXPECT_FLOAT_EQ(movie->GetTime(), 1.0f);

    loop.RunScript("resume movie fire", nullptr);
    loop.Update(0);
    EXPECT_FALSE(movie->IsPaused());
    Run(*movie, 1.0f);
    EXPECT_FLOAT_EQ(movie->GetTime(), 2.0f);

    g_pCurrentScene = saved;
}

// ---- drawing ----------------------------------------------------------------------------------------

// The frame is turned into the texture's order for any size, so red stays red.
TEST_F(ObjMovieTest, DrawsTheDecodedFrameInItsOwnColoursAtItsPosition) {
    WriteClip("red.ogg", SolidClip(48, 16, 2, 10, kRed));
    auto movie = Read("red.ogg", {});
    sys::Device device{nullptr};
    CDeviceRenderer renderer{device};
    Run(*movie, 0.05f, 0.05f);
    movie->Render();
    EXPECT_TRUE(Near(device.ReadPixel(110, 55), 0xFF0000)) << std::hex << device.ReadPixel(110, 55);
    EXPECT_TRUE(Near(device.ReadPixel(147, 65), 0xFF0000));
    EXPECT_TRUE(Near(device.ReadPixel(149, 55), 0x000000));
    EXPECT_TRUE(Near(device.ReadPixel(110, 67), 0x000000));
}

TEST_F(ObjMovieTest, ScalesAboutItsCentreWithTintAndAlphaAndIgnoresTheBlendMode) {
    WriteClip("fire.ogg", GreyRamp(96, 48, 1, 10));
    auto movie = Read("fire.ogg", {});
    movie->m_vPos = Vec3{0, 0, 0};
    movie->m_vScale[0] = Vec3{2, 1, 1};
    movie->m_material.diffuse = Color4{1.0f, 0.5f, 0.0f, 0.5f};
    movie->m_nAlpha = 200;
    movie->m_nBlendMode = 1;
    RecordingDevice device;
    movie->Render();
    ASSERT_EQ(device.Draws().size(), 1u);
    const DrawCall draw = device.Draws()[0];
    EXPECT_FLOAT_EQ(draw.X(), -48.0f);
    EXPECT_FLOAT_EQ(draw.Y(), 0.0f);
    EXPECT_FLOAT_EQ(draw.transform.m11, 2.0f);
    EXPECT_EQ(draw.argb, 0x64FF7F00u);
    EXPECT_EQ(draw.blend, BlendState::Alpha);

    movie->Hide();
    device.Clear();
    movie->Render();
    EXPECT_TRUE(device.calls.empty());
}

} // namespace

// The game's own frame: the scenes update before the video manager moves the clips on. A room holds a
// clip played once and a looping one, 24 frames at 25 a second; at each frame length the first comes to
// rest on its last frame, and where the frames are no longer than the clip's the looping one shows its
// last frame in its first pass.
TEST(VideoObjectEndToEnd, AClipRestsOnItsLastFrameAndALoopingOneShowsItInItsFirstPass) {
    const std::vector<uint8_t> clip = RampClip(24, 25);
    for (int milliseconds : {100, 40, 33, 16}) {
        SCOPED_TRACE(std::to_string(milliseconds) + " ms frames");
        TestGame game("room_video");
        for (const char* name : {"movies/once.ogg", "movies/loop.ogg"})
            game.folder.WriteFile(name, std::string(clip.begin(), clip.end()));
        ObjectRecord once, looping;
        once.name = "movies\\once.ogg";
        looping.name = "movies\\loop.ogg";
        looping.x = 100;
        game.AddScene("room_video", SceneWriter()
                                        .Scen(ScenePathOf("room_video"))
                                        .Object(ObjectWriter::Movie(once, {}, MovieChunk{1, 0}))
                                        .Object(ObjectWriter::Movie(looping, {}, MovieChunk{1, 1}))
                                        .Done()
                                        .Bytes());
        std::vector<int> firstPass;
        float before = 0;
        bool wrapped = false;
        int rest = -2, framesAtRest = 0;
        game.Run([&](SteppedWindow& w) {
            w.SetFrameMilliseconds(milliseconds);
            auto* onceObject = dynamic_cast<CObjMovie*>(Find("once.ogg"));
            auto* loopObject = dynamic_cast<CObjMovie*>(Find("loop.ogg"));
            if (!InScene("room_video") || !onceObject || !loopObject)
                return w.Frames() > 600;
            if (!wrapped) {
                wrapped = loopObject->GetTime() < before;
                before = loopObject->GetTime();
                if (!wrapped)
                    firstPass.push_back(RampFrame(*loopObject));
            }
            if (onceObject->IsFinished()) {
                EXPECT_TRUE(rest == -2 || rest == RampFrame(*onceObject)) << "a finished clip stands still";
                rest = RampFrame(*onceObject);
                ++framesAtRest;
            }
            return (wrapped && framesAtRest > 5) || w.Frames() > 600;
        });
        EXPECT_EQ(rest, 23) << "the clip played once rests on its last frame";
        ASSERT_TRUE(wrapped);
        ASSERT_FALSE(firstPass.empty());
        if (milliseconds <= 40) {
            EXPECT_EQ(firstPass.back(), 23) << "the looping clip's first pass ends on its last frame";
        }
    }
}
