#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CommandRecord.h"
#include "core/EventLoop.h"
#include "core/Random.h"
#include "platform/AudioManager.h"
#include "scene/ObjAnim.h"
#include "scene/ObjConcept.h"
#include "scene/ObjGrid.h"
#include "scene/ObjectTable.h"
#include "scene/RecordReader.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/AudioWorld.h"
#include "support/FakeTextures.h"
#include "support/InterpreterLog.h"
#include "support/MemoryStream.h"
#include "support/ObjectWriter.h"
#include "support/PackWriter.h"

namespace {

using Flags = CObjAnim::Flags;

// The bytes of a record after its type tag, as the object table hands them to the object.
std::vector<uint8_t> Body(const std::vector<uint8_t>& record) {
    return std::vector<uint8_t>(record.begin() + 4, record.end());
}

// Frame animations over fake image sequences, a current scene and the main interpreter, whose "play"
// starts an animation and waits for its report. "note" is no verb of the game: the done scripts' notes
// show in the interpreter's log.
class AnimTest : public ::testing::Test {
protected:
    AnimTest() {
        room.Load(nullptr);
        g_pCurrentScene = &room; // the verbs act only while a scene is current
    }
    ~AnimTest() override {
        loop.ClearEvents();
        g_pCurrentScene = nullptr;
    }
    std::vector<std::string> Notes() const { return log.Started({"note"}); }

    // The first image of a sequence of exactly `frames` images ("fx\f4_00.png" ...), each a pixel
    // wider than the one before.
    std::string Sequence(int frames) {
        std::string base = "fx\\f" + std::to_string(frames) + "_";
        if (declared.insert(frames).second)
            for (int i = 0; i < frames; ++i) {
                char digits[16];
                std::snprintf(digits, sizeof digits, "%02d.png", i);
                textures.Add(base + digits, 30 + i, 20);
            }
        return base + "00.png";
    }

    // An animation read from a record with the given chunk, visible as the table leaves it.
    std::unique_ptr<CObjAnim> Read(const AnimChunk& chunk, int frames = 4, const TextPairs& actions = {},
                                   const ObjectRecord& base = {}) {
        ObjectRecord record = base;
        record.name = Sequence(frames);
        record.actions = actions;
        MemoryStream stream(Body(ObjectWriter::Anim(record, {}, chunk)));
        auto anim = std::make_unique<CObjAnim>();
        anim->Read(stream);
        anim->Show();
        return anim;
    }

    // The index of the frame image the sprite shows; -1 for none.
    static int Shown(const CObjAnim& anim) {
        for (const AnimFrame* frame : anim.Frames())
            if (frame->texture == anim.GetTexture())
                return frame->index;
        return -1;
    }

    // The frames shown after each of count updates of step seconds.
    static std::vector<int> Run(CObjAnim& anim, int count, float step = 0.1f) {
        std::vector<int> shown;
        for (int i = 0; i < count; ++i) {
            anim.Update(step);
            shown.push_back(Shown(anim));
        }
        return shown;
    }

    void StartPlay(CObjAnim& anim) {
        loop.RunScript("play this", &anim);
        loop.Update(0);
    }

    FakeTextures textures;
    std::set<int> declared;
    InterpreterLog log;
    CEventLoop loop;
    CScene room;
};

} // namespace

TEST_F(AnimTest, SequenceLoadsFromTheFirstNumberUntilOneIsMissing) {
    FakeTextures own;
    own.Add("fx\\smoke07.png", 40, 30);
    own.Add("fx\\smoke08.png", 50, 50);
    own.Add("fx\\smoke09.png", 60, 60);
    own.Add("fx\\smoke11.png", 60, 60); // after the gap: not part of the sequence
    {
        CObjAnim anim;
        ASSERT_TRUE(anim.Load("fx\\smoke07.png"));
        ASSERT_EQ(anim.GetFrameCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(anim.Frames()[size_t(i)]->index, i);
        EXPECT_EQ(anim.Frames()[2]->texture->name, "fx\\smoke09.png");
        EXPECT_EQ(anim.m_nWidth, 40);
        EXPECT_EQ(anim.m_nHeight, 30);
        EXPECT_EQ(Shown(anim), 0);
        EXPECT_EQ(own.RefCount("fx\\smoke08.png"), 1);

        // Loading again drops the old frames first.
        ASSERT_TRUE(anim.Load("fx\\smoke08.png"));
        EXPECT_EQ(anim.GetFrameCount(), 2);
        EXPECT_EQ(own.RefCount("fx\\smoke08.png"), 1);
        EXPECT_EQ(own.RefCount("fx\\smoke07.png"), 0);
    }
    EXPECT_EQ(own.RefCount("fx\\smoke08.png"), 0);
    EXPECT_EQ(own.RefCount("fx\\smoke09.png"), 0);
}

TEST_F(AnimTest, NamesThatCannotCountUp) {
    FakeTextures own;
    own.Add("fx\\glow98.png", 8, 8);
    own.Add("fx\\glow99.png", 8, 8);
    own.Add("fx\\glow10.png", 8, 8); // what writing 100 into two digits would give
    own.Add("fx\\lamp.png", 8, 8);
    own.Add("fx\\lamq.png", 8, 8);
    own.Add("a.png", 8, 8);
    struct Case {
        const char* name;
        int frames;
    } cases[] = {{"fx\\glow98.png", 2}, {"fx\\lamp.png", 1}, {"a.png", 1}, {"fx\\none00.png", 0}, {"", 0}};
    for (const Case& c : cases) {
        CObjAnim anim;
        EXPECT_EQ(anim.Load(c.name), c.frames > 0) << c.name;
        EXPECT_EQ(anim.GetFrameCount(), c.frames) << c.name;
    }
}

TEST_F(AnimTest, ChunkFieldsAndTheirPostProcessing) {
    AnimChunk chunk;
    chunk.flags = Flags::Clickable | Flags::Endless;
    chunk.framesPerSecond = 4;
    chunk.delay = 2;
    chunk.loops = 5;
    chunk.stepFrames = 3;
    chunk.startFrame = 2;
    chunk.soundDirection = 1;
    chunk.delaySpread = 0.5f;
    chunk.loopSpread = 2;
    struct Case {
        int16_t count;
        uint32_t flags;
        float fps, delay;
        int16_t loops, stepFrames, startFrame, soundDirection, loopSpread;
        float delaySpread;
    } cases[] = {
        // The endless bit becomes loops 0 without spread; counted loops are always on.
        {0, 0x21, 4, 2, 0, 3, 2, 1, 0, 0.5f},  {9, 0x21, 4, 2, 0, 3, 2, 1, 0, 0.5f},
        {12, 0x21, 4, 2, 0, 3, 2, 1, 0, 0.5f}, {1, 0x21, 10, 5, 0, 1, 0, 0, 0, 0},
        {3, 0x21, 4, 2, 0, 1, 0, 0, 0, 0},     {-1, 0x21, 4, 2, 0, 3, 2, 1, 0, 0.5f},
    };
    for (const Case& c : cases) {
        chunk.count = c.count;
        auto anim = Read(chunk);
        EXPECT_EQ(anim->m_nFlags, c.flags) << c.count;
        EXPECT_EQ(anim->m_fFramesPerSecond, c.fps) << c.count;
        EXPECT_EQ(anim->m_fDelay, c.delay) << c.count;
        EXPECT_EQ(anim->m_nLoops, c.loops) << c.count;
        EXPECT_EQ(anim->m_nStepFrames, c.stepFrames) << c.count;
        EXPECT_EQ(anim->m_nStartFrame, c.startFrame) << c.count;
        EXPECT_EQ(anim->m_nSoundDirection, c.soundDirection) << c.count;
        EXPECT_EQ(anim->m_fDelaySpread, c.delaySpread) << c.count;
        EXPECT_EQ(anim->m_nLoopSpread, c.loopSpread) << c.count;
    }

    // Without the flags' clean-up under a data-only read, and without initialising.
    chunk.count = 9;
    chunk.flags = Flags::Endless;
    g_bDataOnlyLoad = true;
    auto dataOnly = Read(chunk);
    g_bDataOnlyLoad = false;
    EXPECT_EQ(dataOnly->m_nFlags, uint32_t(Flags::Endless));
    EXPECT_EQ(dataOnly->m_nLoops, 5);
    EXPECT_EQ(dataOnly->GetFrameCount(), 0);
}

// A sprite chunk that stops after a few fields leaves the bytes of the animation's chunk to it.
TEST_F(AnimTest, ShortSpriteChunkBeforeTheAnimationChunk) {
    for (int16_t spriteFields : {1, 2, 3, 4, 5}) {
        ObjectRecord record;
        record.name = Sequence(4);
        SpriteChunk sprite;
        sprite.count = spriteFields;
        sprite.scrollSpeed = 77;
        AnimChunk chunk;
        chunk.loops = 6;
        MemoryStream stream(Body(ObjectWriter::Anim(record, sprite, chunk)));
        CObjAnim anim;
        anim.Read(stream);
        EXPECT_EQ(anim.m_nLoops, 6) << spriteFields;
        EXPECT_EQ(anim.GetScrollSpeed(), spriteFields >= 2 ? 77.0f : 1000.0f) << spriteFields;
        EXPECT_EQ(stream->position, stream->size) << spriteFields;
    }
}

TEST_F(AnimTest, GoldenChunkBytes) {
    AnimChunk chunk;
    chunk.count = 3;
    chunk.flags = 0x41;
    chunk.framesPerSecond = 12.5f;
    chunk.delay = 2.0f;
    ByteWriter out;
    ObjectWriter::Anim(out, chunk);
    const std::vector<uint8_t> expected = {
        0x50, 0x53, 0x44, 0x32, // '2DSP', last character first
        0x03, 0x00,             // three fields
        0x41, 0x00, 0x00, 0x00, // flags
        0x00, 0x00, 0x48, 0x41, // 12.5
        0x00, 0x00, 0x00, 0x40, // 2.0
    };
    EXPECT_EQ(out.Data(), expected);

    // After a common block that stops at the name, followed by a marker the reader must not touch.
    ObjectRecord record;
    record.fieldCount = 1;
    record.name = Sequence(10);
    ByteWriter body;
    ObjectWriter::Common(body, record);
    body.Bytes(expected).Int32(0x12345678);
    MemoryStream stream(body.Data());
    CObjAnim anim;
    anim.Read(stream);
    EXPECT_EQ(anim.m_nFlags, 0x61u);
    EXPECT_EQ(anim.m_fFramesPerSecond, 12.5f);
    EXPECT_EQ(anim.m_fDelay, 2.0f);
    EXPECT_EQ(anim.m_nLoops, 0);
    EXPECT_EQ(anim.GetFrameCount(), 10);
    EXPECT_EQ(stream.bytes.size() - 4, size_t(stream->position));
}

TEST_F(AnimTest, MissingOrForeignChunkLeavesDefaultsAndTheStream) {
    ObjectRecord record;
    record.name = Sequence(4);
    ByteWriter body;
    ObjectWriter::Common(body, record);
    ObjectWriter::Sprite(body, {});
    size_t chunkAt = body.Data().size();
    body.PutTag("2DOB");
    MemoryStream stream(body.Data());
    CObjAnim anim;
    EXPECT_TRUE(anim.Read(stream));
    EXPECT_EQ(size_t(stream->position), chunkAt);
    EXPECT_EQ(anim.m_nFlags, 0x20u);
    EXPECT_EQ(anim.m_fFramesPerSecond, 10.0f);
    EXPECT_EQ(anim.GetState(), CObjAnim::Forwards); // no flag that holds it: it plays at once
}

// At 10 frames a second a frame lasts 0.1 s of visible time; a longer update still moves one frame.
TEST_F(AnimTest, FrameClock) {
    struct Case {
        float step;
        int updates;
        std::vector<int> shown;
    } cases[] = {
        {0.1f, 4, {1, 2, 3, 0}},
        {0.05f, 6, {0, 1, 1, 2, 2, 3}},
        {0.25f, 3, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        AnimChunk chunk;
        auto anim = Read(chunk);
        EXPECT_EQ(Shown(*anim), 0);
        EXPECT_EQ(Run(*anim, c.updates, c.step), c.shown) << c.step;
    }

    auto hiddenAnim = Read(AnimChunk{});
    hiddenAnim->Hide();
    EXPECT_EQ(Run(*hiddenAnim, 5), std::vector<int>(5, 0));

    // A rate of 0 plays at the default rate rather than never.
    AnimChunk still;
    still.framesPerSecond = 0;
    auto zeroRate = Read(still);
    EXPECT_EQ(Run(*zeroRate, 2), (std::vector<int>{1, 2}));
}

// Three passes, then the end: "play" reported once, the done script on the main interpreter, and the
// frame shown afterwards chosen by the end flags.
TEST_F(AnimTest, CountedLoopsEndAsTheFlagsSay) {
    struct Case {
        uint32_t flags;
        int shownAfter;
        int16_t frameAfter;
    } cases[] = {{0, 0, 0}, {Flags::ClearAtEnd, -1, -1}, {Flags::HoldAtEnd, 3, 3}};
    for (const Case& c : cases) {
        log.Clear();
        AnimChunk chunk;
        chunk.flags = c.flags | Flags::Clickable;
        chunk.loops = 3;
        auto anim = Read(chunk, 4, {{"done", "note finished"}});
        StartPlay(*anim);
        ASSERT_TRUE(loop.IsBusy());
        std::vector<int> shown = Run(*anim, 11);
        EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3})) << c.flags;
        EXPECT_TRUE(loop.IsBusy()) << c.flags;
        EXPECT_EQ(anim->GetState(), CObjAnim::Forwards);
        anim->Update(0.1f);
        EXPECT_EQ(anim->GetState(), CObjAnim::Finished) << c.flags;
        EXPECT_EQ(loop.GetThisObject(), anim.get()) << "the done script runs with the animation as this";
        EXPECT_EQ(Shown(*anim), c.shownAfter) << c.flags;
        EXPECT_EQ(anim->GetCurrentFrame(), c.frameAfter) << c.flags;
        loop.Update(0);
        loop.Update(0);
        EXPECT_EQ(Notes(), std::vector<std::string>{"note finished"}) << c.flags;
        EXPECT_FALSE(loop.IsBusy()) << c.flags;
        EXPECT_EQ(anim->m_pTweenLoop, nullptr);
        // Finished animations stand still.
        EXPECT_EQ(Run(*anim, 3), std::vector<int>(3, c.shownAfter));
    }
}

TEST_F(AnimTest, DoneActionHideThisHides) {
    for (const char* text : {"hide this", "Hide This"}) {
        AnimChunk chunk;
        chunk.loops = 1;
        auto anim = Read(chunk, 2, {{"DONE", text}});
        Run(*anim, 2);
        EXPECT_EQ(anim->GetState(), CObjAnim::Finished);
        EXPECT_FALSE(anim->IsVisible()) << text;
        EXPECT_FALSE(loop.IsBusy()) << text;
    }
}

TEST_F(AnimTest, BackAndForthTurnsWithoutRepeatingTheEnds) {
    AnimChunk chunk;
    chunk.flags = Flags::BackAndForth;
    auto anim = Read(chunk);
    EXPECT_EQ(Run(*anim, 14), (std::vector<int>{1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2}));
    EXPECT_EQ(anim->GetState(), CObjAnim::Forwards);

    // A finite back-and-forth play counts a pass at frame 0.
    chunk.loops = 1;
    auto once = Read(chunk);
    EXPECT_EQ(Run(*once, 7), (std::vector<int>{1, 2, 3, 2, 1, 0, 0}));
    EXPECT_EQ(once->GetState(), CObjAnim::Finished);
}

TEST_F(AnimTest, StepModeAdvancesStepFramesPerPlay) {
    AnimChunk chunk;
    chunk.flags = Flags::StepMode | Flags::Clickable;
    chunk.stepFrames = 4;
    auto anim = Read(chunk, 10);
    EXPECT_EQ(anim->GetState(), CObjAnim::Stopped);
    EXPECT_EQ(Run(*anim, 2), (std::vector<int>{0, 0}));

    StartPlay(*anim);
    EXPECT_EQ(Run(*anim, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(loop.IsBusy());
    EXPECT_EQ(Run(*anim, 1), std::vector<int>{4});
    EXPECT_FALSE(loop.IsBusy());
    EXPECT_EQ(anim->GetState(), CObjAnim::Stopped);
    EXPECT_EQ(Run(*anim, 2), (std::vector<int>{4, 4}));

    StartPlay(*anim);
    EXPECT_EQ(Run(*anim, 4), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_FALSE(loop.IsBusy());

    // Back and forth: a step that reaches the end turns, and the next play resumes backwards.
    chunk.flags |= Flags::BackAndForth;
    chunk.stepFrames = 3;
    auto lever = Read(chunk, 5);
    lever->Play();
    EXPECT_EQ(Run(*lever, 4), (std::vector<int>{1, 2, 3, 3}));
    lever->Play();
    EXPECT_EQ(Run(*lever, 4), (std::vector<int>{4, 3, 2, 2}));
    EXPECT_EQ(lever->m_nResumeState, CObjAnim::Backwards);

    // Fewer than one frame per step still stops after one, so a waiting script goes on.
    chunk.flags = Flags::StepMode | Flags::Clickable;
    chunk.stepFrames = 0;
    auto zero = Read(chunk, 10);
    StartPlay(*zero);
    EXPECT_EQ(Run(*zero, 2), (std::vector<int>{1, 1}));
    EXPECT_FALSE(loop.IsBusy());
}

// Step mode shows every frame, frame 0 included. Each play is a script's "play", which waits: it goes on
// exactly when the play's last frame is shown, and a play ended by its loop count runs the done action.
// Going back, a pass ends on frame 0 itself: the play that reaches it counts the pass (and ends the
// animation on the last one), and only the turn towards frame 1 waits for the next play.
TEST_F(AnimTest, StepModeShowsFrameZeroAndEveryPlayEnds) {
    struct Play {
        std::vector<int> shown;
        bool finishes; // the done action runs at the end of this play
    };
    struct Case {
        const char* what;
        uint32_t flags;
        int frames;
        int16_t stepFrames, loops;
        std::vector<Play> plays;
    };
    const uint32_t turns = Flags::BackAndForth;
    const Case cases[] = {
        {"two-frame switch", 0, 2, 1, 0, {{{1}, false}, {{0}, false}, {{1}, false}, {{0}, false}}},
        {"two-frame switch back and forth",
         turns,
         2,
         1,
         0,
         {{{1}, false}, {{0}, false}, {{1}, false}, {{0}, false}}},
        {"two-frame switch back and forth, once",
         turns,
         2,
         1,
         1,
         {{{1}, false}, {{0}, true}, {{1}, false}, {{0}, true}}},
        {"lever",
         turns,
         5,
         4,
         0,
         {{{1, 2, 3, 4}, false}, {{3, 2, 1, 0}, false}, {{1, 2, 3, 4}, false}, {{3, 2, 1, 0}, false}}},
        {"lever, once",
         turns,
         5,
         4,
         1,
         {{{1, 2, 3, 4}, false}, {{3, 2, 1, 0}, true}, {{1, 2, 3, 4}, false}, {{3, 2, 1, 0}, true}}},
        {"lever stopping short of both ends",
         turns,
         5,
         3,
         1,
         {{{1, 2, 3}, false}, {{4, 3, 2}, false}, {{1, 0}, true}}},
        {"three passes", 0, 2, 10, 3, {{{1, 0, 1, 0, 1, 0}, true}, {{1, 0, 1, 0, 1, 0}, true}}},
        {"three passes back and forth", turns, 3, 20, 3, {{{1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1, 0}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        AnimChunk chunk;
        chunk.flags = c.flags | Flags::StepMode | Flags::Clickable;
        chunk.stepFrames = c.stepFrames;
        chunk.loops = c.loops;
        auto anim = Read(chunk, c.frames, {{"done", "note finished"}});
        size_t finished = 0;
        for (size_t play = 0; play < c.plays.size(); ++play) {
            SCOPED_TRACE("play " + std::to_string(play + 1));
            const std::vector<int>& expected = c.plays[play].shown;
            StartPlay(*anim);
            std::vector<int> shown = Run(*anim, int(expected.size()) - 1);
            EXPECT_TRUE(loop.IsBusy());
            shown.push_back(Run(*anim, 1)[0]);
            EXPECT_EQ(shown, expected);
            loop.Update(0);
            loop.Update(0);
            EXPECT_FALSE(loop.IsBusy()) << "the waiting script goes on";
            finished += c.plays[play].finishes ? 1 : 0;
            EXPECT_EQ(Notes().size(), finished);
            EXPECT_EQ(anim->GetState(), c.plays[play].finishes ? CObjAnim::Finished : CObjAnim::Stopped);
            EXPECT_EQ(Run(*anim, 2), std::vector<int>(2, expected.back())) << "a play stops where it ends";
        }
    }
}

TEST_F(AnimTest, ClicksOnAnEndlessClickableAnimationStopAndStart) {
    AnimChunk chunk;
    chunk.flags = Flags::Clickable;
    chunk.startFrame = 2;
    auto anim = Read(chunk, 6);
    EXPECT_EQ(anim->GetState(), CObjAnim::Stopped);
    EXPECT_EQ(Shown(*anim), 2);
    anim->OnClick();
    EXPECT_EQ(Run(*anim, 5), (std::vector<int>{3, 4, 5, 0, 1}));
    anim->OnClick();
    EXPECT_EQ(anim->GetState(), CObjAnim::Stopped);
    EXPECT_EQ(Shown(*anim), 2);
    EXPECT_EQ(Run(*anim, 2), (std::vector<int>{2, 2}));
    anim->OnClick();
    EXPECT_EQ(Run(*anim, 1), std::vector<int>{3});
}

TEST_F(AnimTest, ClicksThatDoNothing) {
    struct Case {
        const char* what;
        uint32_t flags;
        int16_t loops;
        int updatesBefore;
    } cases[] = {
        {"not clickable", 0, 0, 0},
        {"counted play running forwards", Flags::Clickable, 2, 0},
        {"finished once", Flags::Clickable | Flags::Once, 1, 4},
    };
    for (const Case& c : cases) {
        AnimChunk chunk;
        chunk.flags = c.flags;
        chunk.loops = c.loops;
        auto anim = Read(chunk);
        if (c.flags & Flags::Clickable)
            anim->Play();
        Run(*anim, c.updatesBefore);
        int16_t state = anim->GetState();
        int16_t frame = anim->GetCurrentFrame();
        int16_t loopsLeft = anim->GetLoopsLeft();
        anim->OnClick();
        EXPECT_EQ(anim->GetState(), state) << c.what;
        EXPECT_EQ(anim->GetCurrentFrame(), frame) << c.what;
        EXPECT_EQ(anim->GetLoopsLeft(), loopsLeft) << c.what;
    }

    // A finished animation holding its last frame starts again from frame 0 on a click.
    AnimChunk chunk;
    chunk.flags = Flags::Clickable | Flags::HoldAtEnd;
    chunk.loops = 1;
    auto held = Read(chunk);
    held->OnClick();
    Run(*held, 4);
    ASSERT_EQ(held->GetState(), CObjAnim::Finished);
    EXPECT_EQ(Shown(*held), 3);
    held->OnClick();
    EXPECT_EQ(held->GetState(), CObjAnim::Forwards);
    EXPECT_EQ(Run(*held, 1), std::vector<int>{1});
}

TEST_F(AnimTest, HiddenUntilPlayedAndAutomaticReplay) {
    AnimChunk chunk;
    chunk.flags = Flags::HiddenUntilPlayed;
    chunk.loops = 1;
    auto hiddenAnim = Read(chunk);
    EXPECT_EQ(hiddenAnim->GetTexture(), nullptr);
    EXPECT_EQ(Run(*hiddenAnim, 2), (std::vector<int>{-1, -1}));
    hiddenAnim->Play();
    EXPECT_EQ(Run(*hiddenAnim, 1), std::vector<int>{1});

    // Waits its delay while stopped, plays, and waits the delay again once finished.
    chunk.flags = Flags::AutoReplay;
    chunk.delay = 1.0f;
    auto replay = Read(chunk);
    EXPECT_EQ(Run(*replay, 4, 0.25f), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(replay->GetState(), CObjAnim::Forwards);
    EXPECT_EQ(Run(*replay, 4), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(replay->GetState(), CObjAnim::Finished);
    EXPECT_EQ(Run(*replay, 3, 0.25f), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(replay->GetState(), CObjAnim::Finished);
    replay->Update(0.25f);
    EXPECT_EQ(replay->GetState(), CObjAnim::Forwards);
}

// A loop spread may draw no passes at all (or fewer): the play still ends after its first pass.
TEST_F(AnimTest, LoopSpreadNeverMakesACountedPlayEndless) {
    AnimChunk chunk;
    chunk.flags = Flags::Clickable;
    chunk.loops = 1;
    chunk.loopSpread = 3;
    auto anim = Read(chunk, 2);
    std::vector<bool> passCounts(5, false);
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        anim->Init();
        anim->OnClick(); // draws the passes of the play
        int16_t drawn = anim->GetLoopsLeft();
        EXPECT_GE(drawn, -2);
        EXPECT_LE(drawn, 4);
        int updates = 0;
        while (anim->GetState() != CObjAnim::Finished && updates < 100) {
            anim->Update(0.1f);
            ++updates;
        }
        ASSERT_EQ(anim->GetState(), CObjAnim::Finished) << "seed " << seed << " drew " << drawn;
        int passes = updates / 2;
        EXPECT_EQ(passes, std::max<int>(drawn, 1)) << "seed " << seed;
        passCounts[size_t(passes)] = true;
    }
    EXPECT_TRUE(passCounts[1] && passCounts[4]); // the seeds reach both ends of the spread
}

// An animation whose images are missing has nothing to show: a play ends at its first update, however
// many passes it was given (endless ones too), so a script waiting on it goes on.
TEST_F(AnimTest, WithoutImagesAPlayEndsAtOnce) {
    struct Case {
        uint32_t flags;
        int16_t loops;
    } cases[] = {{Flags::Clickable | Flags::BackAndForth, 2}, {Flags::Clickable, 0}, {Flags::Clickable, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " loops " + std::to_string(c.loops));
        log.Clear();
        AnimChunk chunk;
        chunk.flags = c.flags;
        chunk.loops = c.loops;
        auto anim = Read(chunk, 0, {{"done", "note finished"}});
        EXPECT_EQ(anim->GetFrameCount(), 0);
        EXPECT_EQ(anim->GetTexture(), nullptr);
        StartPlay(*anim);
        anim->Update(0.01f);
        EXPECT_EQ(anim->GetState(), CObjAnim::Finished);
        loop.Update(0);
        loop.Update(0);
        EXPECT_EQ(Notes(), std::vector<std::string>{"note finished"});
        EXPECT_FALSE(loop.IsBusy());
    }

    // A start frame past the sequence comes round to frame 0 at the next frame.
    AnimChunk late;
    late.startFrame = 20;
    auto lateAnim = Read(late);
    EXPECT_EQ(Run(*lateAnim, 2), (std::vector<int>{0, 1}));
}

// The table builds every kind of this family, and each reads exactly its own record.
TEST_F(AnimTest, FactoryBuildsTheKindsAndRecordsFollowOneAnother) {
    ObjectRecord record;
    record.name = Sequence(4);
    AnimChunk anim;
    anim.loops = 7;
    ConceptChunk keyframes;
    keyframes.repeats = 3;
    GridChunk grid;
    grid.cellSize = 12;
    ByteWriter file;
    file.Bytes(ObjectWriter::Anim(record, {}, anim));
    file.Bytes(ObjectWriter::Concept(ObjectRecord{}, keyframes));
    file.Bytes(ObjectWriter::Grid(ObjectRecord{}, grid));
    file.Int32(0);

    CObjManager table;
    MemoryStream stream(file.Data());
    std::vector<CObj*> objects;
    for (;;) {
        RecordReader reader(stream);
        int32_t tag = 0;
        if (!reader.Int32(tag) || tag == 0)
            break;
        CObj* object = table.CreateObject(tag);
        ASSERT_NE(object, nullptr);
        object->Read(stream);
        objects.push_back(object);
    }
    ASSERT_EQ(objects.size(), 3u);
    auto* a = dynamic_cast<CObjAnim*>(objects[0]);
    auto* c = dynamic_cast<CObjConcept*>(objects[1]);
    auto* g = dynamic_cast<CObjGrid*>(objects[2]);
    ASSERT_TRUE(a && c && g);
    EXPECT_EQ(a->m_nLoops, 7);
    EXPECT_EQ(c->m_nRepeats, 3);
    EXPECT_EQ(g->m_nCellSize, 12);
    EXPECT_EQ(stream->position, stream->size);
}

namespace {

// Frame sounds through the audio manager on the headless sound output.
class AnimSoundTest : public AnimTest {
protected:
    AnimSoundTest() { world.AddPack("sounds.pak", PackWriter().Add("sounds\\bell.ogg", ToneOgg(44100))); }
    AudioWorld world;
};

} // namespace

TEST_F(AnimSoundTest, FrameSoundPlaysOnlyInItsDirection) {
    ObjectRecord record;
    record.sound = "sounds\\bell.ogg";
    record.soundFrame = 2;
    AnimChunk chunk;
    chunk.flags = Flags::BackAndForth;
    chunk.soundDirection = CObjAnim::Backwards;
    auto anim = Read(chunk, 6, {}, record);
    EXPECT_EQ(Run(*anim, 2), (std::vector<int>{1, 2}));
    EXPECT_FALSE(world.Manager().IsPlaying("sounds\\bell.ogg"));
    EXPECT_EQ(Run(*anim, 5), (std::vector<int>{3, 4, 5, 4, 3}));
    EXPECT_FALSE(world.Manager().IsPlaying("sounds\\bell.ogg"));
    EXPECT_EQ(Run(*anim, 1), std::vector<int>{2});
    EXPECT_TRUE(world.Manager().IsPlaying("sounds\\bell.ogg"));

    // In either direction, a play that starts on the sound frame sounds at once.
    world.Manager().StopByName("bell", 0);
    anim->m_nSoundDirection = 0;
    anim->m_nFlags |= Flags::Clickable;
    anim->OnClick(); // stops the endless animation on frame 0
    anim->m_nStartFrame = 2;
    anim->Init();
    EXPECT_FALSE(world.Manager().IsPlaying("sounds\\bell.ogg"));
    anim->Play();
    EXPECT_TRUE(world.Manager().IsPlaying("sounds\\bell.ogg"));
}

namespace {

// With the scene manager in place, the script's own "play" starts the animation and waits for its end.
TEST_F(AnimTest, TheScriptVerbPlaysTheAnimationWhileTheScenesExist) {
    CSceneManager scenes;
    AnimChunk chunk;
    chunk.loops = 1;
    auto anim = Read(chunk, 4);
    loop.RunScript("play this", anim.get());
    loop.Update(0);
    ASSERT_TRUE(loop.IsCurrentCommand("play"));
    EXPECT_EQ(anim->GetState(), CObjAnim::Forwards);
    Run(*anim, 5);
    loop.Update(0);
    EXPECT_FALSE(loop.IsBusy());
    EXPECT_EQ(anim->GetState(), CObjAnim::Finished);
}

} // namespace
