#include "CommandTestWorld.h"

#include "core/CommandHooks.h"
#include "scene/Scene.h"

#include "support/SceneWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One scene with an overlay screen that records its commands, and recording objects of every kind the
// verbs look for.
class CommandTableTest : public ::testing::Test {
protected:
    CommandTableTest() {
        world.AddScene("room_hall", SceneWriter().Show(1).Puzz(RecordingPuzzle::kSpec).Done().Bytes());
        world.Mount();
        world.manager.OpenScene("room_hall", "", false, false);
        door = world.AddRecorder("door");
        door->m_vPos = Vec3{100, 200, 5};
        door->m_vPivot[0] = Vec3{7, 8, 0};
        door->m_vPivot[1] = Vec3{300, 400, 0};
        door->m_rcHit = RECT{100, 200, 140, 260};
        world.AddRecorder("trapdoor");
        world.AddRecorder("thistle");
        world.AddRecorder("anim", ObjTag::Anim);
        world.AddRecorder("smoke", ObjTag::Particles);
        world.AddRecorder("tv", ObjTag::Movie);
        world.AddRecorder("lamp");
        world.AddRecorder("track", ObjTag::Path)->m_points = {{10, 20}, {30, 40}, {50, 60}};
        RecordingPuzzle::s_hintObject = door;
        world.state.m_options.fullScreen = 1;
        world.state.m_options.gammaLevel = 5;
    }

    CommandTestWorld world;
    RecordingObject* door = nullptr;
};

struct CommandCase {
    const char* line;
    bool withThis; // the line runs with "door" as this
    std::vector<std::string> calls;
    bool atOnce;
};

constexpr bool kThis = true;
constexpr bool kNoThis = false;
constexpr bool kAtOnce = true;
constexpr bool kWaits = false;

const CommandCase kCases[] = {
    // Moves: missing coordinates keep the position (0 for a relative move); a sixth word replaces the bend.
    {"move door 10 20 1.5", kNoThis, {"door.MoveTo(main 10 20 1.5 abs 0)"}, kWaits},
    {"movea door 10 20 1.5", kNoThis, {"door.MoveTo(none 10 20 1.5 abs 0)"}, kAtOnce},
    {"move door null 20 0 0.5", kNoThis, {"door.MoveTo(main 100 20 0 abs 0.5)"}, kWaits},
    {"move door 5 null 1 rel 0.25", kNoThis, {"door.MoveTo(main 5 0 1 rel 0.25)"}, kWaits},
    {"move door 5 6 1 0.1 0.75", kNoThis, {"door.MoveTo(main 5 6 1 abs 0.75)"}, kWaits},
    {"move this 1 2 3", kThis, {"door.MoveTo(main 1 2 3 abs 0)"}, kWaits},
    {"move nobody 1 2 3", kNoThis, {}, kAtOnce},
    // Rotation: short form on channel 0 about the object's pivot; long form (word 5 or 6) on channel 1.
    {"rotate door ccw 90 2", kNoThis, {"door.RotateTo(main ch0 ccw 90 7 8 2)"}, kWaits},
    {"rotate door cw 45 10 20 3", kNoThis, {"door.RotateTo(main ch1 cw 45 10 20 3)"}, kWaits},
    {"rotatea door cw 45 null null 3", kNoThis, {"door.RotateTo(none ch1 cw 45 300 400 3)"}, kAtOnce},
    {"rotate door any 30 12 34", kNoThis, {"door.RotateTo(main ch1 cw 30 12 34 0)"}, kWaits},
    {"scale door 2 3 1", kNoThis, {"door.ScaleTo(main ch0 2 3 7 8 1)"}, kWaits},
    {"scale door 2 3 10 20 4", kNoThis, {"door.ScaleTo(main ch1 2 3 10 20 4)"}, kWaits},
    {"scalea door 2 3 null null 4", kNoThis, {"door.ScaleTo(none ch1 2 3 300 400 4)"}, kAtOnce},
    // Every reading of "fade" (the screen is held black here).
    {"fade door 0.5 2", kNoThis, {"door.FadeTo(main 0.5 2)"}, kWaits},
    {"fadea door 0.5 2", kNoThis, {"door.FadeTo(none 0.5 2)"}, kAtOnce},
    {"fade in door", kNoThis, {"door.FadeIn(main)"}, kWaits},
    {"fadea out this", kThis, {"door.FadeOut(none)"}, kAtOnce},
    {"fade in nobody", kNoThis, {}, kAtOnce},
    {"fade in", kNoThis, {"ui.StartFade(2 main 750)"}, kWaits},
    {"fade out", kNoThis, {}, kAtOnce},
    {"fade out null 128", kNoThis, {"ui.StartFade(1 main 750)", "ui.SetFadeAlpha(128)"}, kWaits},
    {"fade out null 999", kNoThis, {"ui.StartFade(1 main 750)", "ui.SetFadeAlpha(255)"}, kWaits},
    {"fadea in null", kNoThis, {"ui.StartFade(2 main 750)"}, kAtOnce},
    {"fade white", kNoThis, {"ui.SetFadeWhite(white)"}, kAtOnce},
    {"fadea black", kNoThis, {"ui.SetFadeWhite(black)"}, kAtOnce},
    {"fade door in", kNoThis, {}, kAtOnce},
    {"diffuse door 1 0.5 0 1 2", kNoThis, {"door.DiffuseTo(main 1 0.5 0 1 2)"}, kWaits},
    // Paths: the points of a 'PATH' object, or none for any other object.
    {"path door track 2", kNoThis, {"door.FollowPath(main 2 straight 10,20 30,40 50,60)"}, kWaits},
    {"patha door track curve 4", kNoThis, {"door.FollowPath(none 4 curve 10,20 30,40 50,60)"}, kAtOnce},
    {"path door lamp 2", kNoThis, {"door.FollowPath(main 2 straight)"}, kWaits},
    {"zoom in door", kNoThis, {"door.Show()"}, kWaits},
    {"zooma out door", kNoThis, {"door.Show()"}, kAtOnce},
    {"zoom in", kNoThis, {}, kAtOnce},
    {"play anim", kNoThis, {"anim.Play()"}, kWaits},
    {"playa anim", kNoThis, {"anim.Play()"}, kAtOnce},
    {"play this", kNoThis, {}, kAtOnce},
    {"play door", kNoThis, {}, kAtOnce},
    // "hide this" never looks "this" up by name; "show this" always does.
    {"hide this", kNoThis, {}, kAtOnce},
    {"hide this", kThis, {"door.Hide()"}, kAtOnce},
    {"hide door 1", kNoThis, {"trapdoor.Hide()"}, kAtOnce},
    {"show this", kThis, {"thistle.Show()"}, kAtOnce},
    {"pause particles smoke", kNoThis, {"smoke.PauseParticles()"}, kAtOnce},
    {"resume particles smoke", kNoThis, {"smoke.ResumeParticles()"}, kAtOnce},
    {"pause movie tv", kNoThis, {"tv.PauseMovie()"}, kAtOnce},
    {"resume movie tv", kNoThis, {"tv.PlayMovie()"}, kAtOnce},
    {"pause movie door", kNoThis, {}, kAtOnce},
    {"letterbox in", kNoThis, {"ui.SetLetterboxListener(1 main)"}, kWaits},
    {"letterboxa out", kNoThis, {"ui.SetLetterboxListener(3 none)"}, kAtOnce},
    {"letterbox on", kNoThis, {"ui.SetLetterbox(2)"}, kAtOnce},
    {"letterbox off", kNoThis, {"ui.SetLetterbox(0)"}, kAtOnce},
    {"letterbox sideways", kNoThis, {}, kAtOnce},
    {"shake 1 10", kNoThis, {}, kWaits},
    {"shakea 1 10 all", kNoThis, {}, kAtOnce},
    {"hint reset", kNoThis, {"bar.SetMeters(0 40)"}, kAtOnce},
    {"hint door ring", kNoThis, {"audio.Play(sounds\\hint.ogg 0)"}, kAtOnce},
    {"hint hog", kNoThis, {"audio.Play(sounds\\hint.ogg 0)"}, kAtOnce},
    {"hint nobody", kNoThis, {}, kAtOnce},
    {"gamma", kNoThis, {"device.SetGamma(5)"}, kAtOnce},
    {"movie intro noskip", kNoThis, {}, kWaits},
    {"movie", kNoThis, {}, kAtOnce},
    // Take: from the screen centre, the this object's centre, or given coordinates; a part; no flight.
    {"take key", kNoThis, {"bar.TakeItem(key main show 683 384 0)"}, kWaits},
    {"take key", kThis, {"bar.TakeItem(key main show 120 230 0)"}, kWaits},
    {"take key 100 200", kNoThis, {"bar.TakeItem(key main show 100 200 0)"}, kWaits},
    {"take key 2", kNoThis, {"bar.TakeItem(key main show 683 384 2)"}, kWaits},
    {"take key 2 noshow", kNoThis, {"bar.TakeItem(key main noshow 683 384 2)"}, kAtOnce},
    {"take key noshow", kNoThis, {"bar.TakeItem(key main noshow 683 384 0)"}, kAtOnce},
    {"take lamp", kNoThis, {}, kAtOnce},
    {"use key", kNoThis, {"bar.UseItem(key)"}, kAtOnce},
    {"unuse key", kNoThis, {"bar.UnuseItem(key)"}, kAtOnce},
    {"clear", kNoThis, {"bar.DropHeldItem()"}, kAtOnce},
    {"action inv open bag", kNoThis, {"bar.OnCommand(open bag)"}, kAtOnce},
    {"action open lid", kNoThis, {"puzzle.OnCommand(open lid)"}, kAtOnce},
    {"find ring", kNoThis, {"puzzle.OnCommand(find ring)"}, kAtOnce},
    {"skip", kNoThis, {"puzzle.Win()", "bar.SetMeters(60 0)"}, kAtOnce},
    {"skip reset", kNoThis, {"bar.SetMeters(60 0)"}, kAtOnce},
    // Conversations: talk mode and seconds, a random pick (a count of 0 picks the first), unknown ids.
    {"conv intro", kNoThis, {"dialogue.Start(intro text 0)"}, kWaits},
    {"conv intro show 3", kNoThis, {"dialogue.Start(intro talk 3)"}, kWaits},
    {"conv intro rand 0", kNoThis, {"dialogue.Start(intro1 text 0)"}, kWaits},
    {"conv intro show rand 1", kNoThis, {"dialogue.Start(intro1 talk 0)"}, kWaits},
    {"conv nobody", kNoThis, {"dialogue.Start(nobody text 0)"}, kAtOnce},
    {"tutorial tip_door", kNoThis, {"tutorial.Show(tip_door -)"}, kWaits},
    {"tutorial tip_door force", kNoThis, {"tutorial.Show(tip_door force)"}, kWaits},
    {"tutorial tip_door instruct force", kNoThis, {}, kAtOnce},
    {"waitfor take", kNoThis, {}, kAtOnce},
    {"waitfor tutorial", kNoThis, {}, kAtOnce},
    {"waitfor movieobj", kNoThis, {}, kWaits},
    {"waitfor godot", kNoThis, {}, kAtOnce},
    {"wait 2", kNoThis, {}, kWaits},
    {"wait 2 click", kNoThis, {}, kWaits},
    {"scene sideways", kNoThis, {}, kAtOnce},
    {"scene open room_missing", kNoThis, {}, kAtOnce},
    {"quit", kNoThis, {"window.Destroy()"}, kAtOnce},
    {"nop", kNoThis, {}, kAtOnce},
    {"frobnicate now", kNoThis, {}, kAtOnce},
};

TEST_F(CommandTableTest, EachCommandMakesItsCallAndCompletesAsItShould) {
    for (const CommandCase& row : kCases) {
        SCOPED_TRACE(std::string(row.line) + (row.withThis ? " (this: door)" : ""));
        world.loop.ClearEvents();
        world.log.calls.clear();
        door->m_pathPoints.clear();
        world.hintCharge = 60;
        world.skipCharge = 40;

        world.Run(row.line, row.withThis ? door : nullptr);
        EXPECT_EQ(world.log.calls, row.calls);
        EXPECT_EQ(!world.loop.IsBusy(), row.atOnce);
    }
}

TEST_F(CommandTableTest, TargetsWithoutTheirClassCompleteAtOnceAndSaySo) {
    g_CommandHooks = CommandHooks();
    for (const char* line : {"fade in", "letterbox in", "take key", "conv intro", "tutorial tip_door",
                             "play anim", "pause particles smoke", "quit"}) {
        SCOPED_TRACE(line);
        world.logLines.clear();
        world.Run(line);
        EXPECT_FALSE(world.loop.IsBusy());
        EXPECT_TRUE(world.LogHas("done at once"));
    }
}

TEST_F(CommandTableTest, FadeInOrOutSkipsOnlyAScreenThatIsAlreadySo) {
    struct FadeCase {
        int mode, alpha;
        const char* line;
        bool starts;
    };
    const FadeCase cases[] = {
        {0, 0, "fade in", false},   {0, 0, "fade in null", true}, {0, 0, "fade out", true},
        {1, 128, "fade out", true}, {1, 255, "fade out", false},  {1, 255, "fade out null", true},
        {2, 255, "fade in", true},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.line + std::string(" at mode ") + std::to_string(c.mode) + " alpha " +
                     std::to_string(c.alpha));
        world.loop.ClearEvents();
        world.log.calls.clear();
        world.fadeMode = c.mode;
        world.fadeAlpha = c.alpha;
        world.Run(c.line);
        EXPECT_EQ(world.log.calls.size(), c.starts ? 1u : 0u);
        EXPECT_EQ(world.loop.IsBusy(), c.starts);
    }
}

TEST_F(CommandTableTest, AScreenFadeStartedByFadeaCompletesAFadeRunningWhenItEnds) {
    world.Run("fadea out null, fade in door");
    EXPECT_EQ(world.log.calls.front(), "ui.StartFade(1 main 750)");
    world.loop.Update(0);
    ASSERT_TRUE(world.loop.IsCurrentCommand("fade", "in", "door"));
    world.loop.EventDone("fade", nullptr); // the screen fade ends first
    EXPECT_FALSE(world.loop.IsBusy());
}

TEST_F(CommandTableTest, PlayaLeavesTheAnimationToCompleteALaterPlay) {
    CObj* anim = g_pCurrentScene->FindObject("anim");
    world.Run("playa anim, play anim");
    EXPECT_EQ(anim->m_pTweenLoop, &world.loop);
    world.loop.Update(0);
    ASSERT_TRUE(world.loop.IsCurrentCommand("play"));
    // The first play ends: the animation reports to the interpreter it was given.
    anim->m_pTweenLoop->EventDone("play", nullptr);
    EXPECT_FALSE(world.loop.IsBusy());
    EXPECT_EQ(world.log.calls, (std::vector<std::string>{"anim.Play()", "anim.Play()"}));
}

TEST_F(CommandTableTest, ZoomSetsTheZoomStateAndTheListener) {
    world.Run("zoom in door");
    EXPECT_EQ(door->m_nZoomMode, CObj::ZoomIn);
    EXPECT_FLOAT_EQ(door->m_vScale[0].x, 0.001f);
    EXPECT_FLOAT_EQ(door->m_fZoom, 0.001f);
    EXPECT_EQ(door->m_pTweenLoop, &world.loop);
    world.loop.ClearEvents();
    world.Run("zooma out door");
    EXPECT_EQ(door->m_nZoomMode, CObj::ZoomOut);
    EXPECT_FLOAT_EQ(door->m_vScale[0].y, 1.0f);
    EXPECT_EQ(door->m_pTweenLoop, nullptr);
}

TEST_F(CommandTableTest, MainOnlyTargetsLeaveAPrivateInterpreterWaitingAndLogIt) {
    CEventLoop dialogueLine;
    ASSERT_EQ(g_pEventLoop, &world.loop);
    for (const char* line : {"conv intro", "shake 1 5", "waitfor movieobj", "movie intro"}) {
        SCOPED_TRACE(line);
        world.logLines.clear();
        dialogueLine.ClearEvents();
        dialogueLine.RunScript(line, nullptr);
        dialogueLine.Update(0);
        EXPECT_TRUE(dialogueLine.IsBusy());
        EXPECT_TRUE(world.LogHas("private interpreter"));
    }
    // A tween reports to the interpreter it was given, private or not.
    dialogueLine.ClearEvents();
    dialogueLine.RunScript("move door 1 2 3", nullptr);
    dialogueLine.Update(0);
    EXPECT_EQ(world.log.calls.back(), "door.MoveTo(private 1 2 3 abs 0)");
}

} // namespace
