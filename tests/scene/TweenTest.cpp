/*
 * Drives CObj tweens (move, bent move, path, fade, rotate, scale, diffuse, zoom) one Update at a
 * time and checks the values at fixed fractions of each tween's time. A finished tween reports its
 * name through the loop passed to it, and the fixture's ReportLog gathers those names. At most one
 * tween finishes per frame, so several tweens ending at the same time report over successive
 * updates. The last test runs script lines through a SceneTestWorld interpreter and checks that a
 * duration that is no finite number lets the script go on at the next update.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/EventLoop.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/ReportLog.h"
#include "support/SceneTestWorld.h"

namespace {

using Reports = std::vector<std::string>;

class TweenTest : public ::testing::Test {
protected:
    CEventLoop loop;
    ReportLog reports;
    CObj object;

    // Forces the object visible, so the fade tests start from a shown object.
    void SetUp() override { object.m_bVisible = 1; }

    // Turns a rotation back into degrees so expectations read in degrees.
    float Degrees(float radians) { return radians / kDegToRad; }
};

} // namespace

TEST_F(TweenTest, StraightMoveIsLinearAndReportsOnce) {
    // 100 units over 2 s: after 1 s the object is halfway, at 50, and it reports only on the
    // update that reaches the end.
    object.MoveTo(&loop, 100, 0, 2.0f, false, 0.0f);
    object.Update(1.0f);
    EXPECT_FLOAT_EQ(object.m_vPos.x, 50.0f);
    EXPECT_TRUE(reports.Take().empty());
    object.Update(1.0f);
    EXPECT_FLOAT_EQ(object.m_vPos.x, 100.0f);
    EXPECT_EQ(reports.Take(), Reports{"move"});
    object.Update(1.0f);
    EXPECT_TRUE(reports.Take().empty());
}

TEST_F(TweenTest, RelativeMoveKeepsDepth) {
    object.m_vPos = Vec3{10, 20, 300};
    // A relative move adds to the current position, so (10,20) plus (5,-5) ends at (15,15), and z
    // stays 300.
    object.MoveTo(&loop, 5, -5, 0.5f, true, 0.0f);
    object.Update(0.5f);
    EXPECT_EQ(object.m_vPos.x, 15.0f);
    EXPECT_EQ(object.m_vPos.y, 15.0f);
    EXPECT_EQ(object.m_vPos.z, 300.0f);
}

// The curve runs through S, q1, mid, q3 and E at the quarters of the move.
TEST_F(TweenTest, BentMovePassesItsCheckpoints) {
    object.m_vPos = Vec3{0, 100, 0};
    object.MoveTo(&loop, 400, 100, 2.0f, false, 40.0f);
    // Start (0,100), end (400,100), bend 40: the middle sits 40 below the straight line at y 60,
    // and the quarter points sit at y 70.
    const float expected[][2] = {{100, 70}, {200, 60}, {300, 70}};
    for (const auto& point : expected) {
        object.Update(0.5f);
        EXPECT_NEAR(object.m_vPos.x, point[0], 0.01f);
        EXPECT_NEAR(object.m_vPos.y, point[1], 0.01f);
    }
    object.Update(0.5f);
    EXPECT_EQ(object.m_vPos.x, 400.0f);
    EXPECT_EQ(object.m_vPos.y, 100.0f);
    EXPECT_EQ(reports.Take(), Reports{"move"});
    // The curve's points are dropped once the bent move ends.
    EXPECT_TRUE(object.m_pathPoints.empty());
}

TEST_F(TweenTest, BentMoveOntoItsStartIsStraight) {
    object.m_vPos = Vec3{50, 50, 0};
    // With the end on the start there is no line to bend off, so the object stays at (50,50) for
    // the whole move.
    object.MoveTo(&loop, 50, 50, 1.0f, false, 30.0f);
    object.Update(0.5f);
    EXPECT_EQ(object.m_vPos.x, 50.0f);
    EXPECT_EQ(object.m_vPos.y, 50.0f);
    object.Update(0.5f);
    EXPECT_EQ(reports.Take(), Reports{"move"});
}

// A path started after a bent move follows only its own points, not the finished curve.
TEST_F(TweenTest, PathAfterBentMoveFollowsOnlyItsOwnPoints) {
    object.m_vPos = Vec3{0, 100, 0};
    object.MoveTo(&loop, 400, 100, 1.0f, false, 40.0f);
    object.Update(1.0f);
    reports.Take();
    object.AddPathPoint(500, 100);
    object.AddPathPoint(600, 100);
    // A straight path runs from its first point and not from the current position: 500 to 600 over
    // 1 s gives 550 at 0.5 s and 575 at 0.75 s.
    object.FollowPath(&loop, 1.0f, false);
    object.Update(0.5f);
    EXPECT_NEAR(object.m_vPos.x, 550.0f, 0.01f);
    EXPECT_NEAR(object.m_vPos.y, 100.0f, 0.01f);
    object.Update(0.25f);
    EXPECT_NEAR(object.m_vPos.x, 575.0f, 0.01f);
    object.Update(0.25f);
    EXPECT_EQ(object.m_vPos.x, 600.0f);
    EXPECT_EQ(reports.Take(), Reports{"path"});
}

// Starting a path during a bent move (or a bent move during a path) drops the other's points.
TEST_F(TweenTest, BentMoveAndPathCancelEachOther) {
    object.m_vPos = Vec3{0, 0, 0};
    object.MoveTo(&loop, 400, 0, 2.0f, false, 40.0f);
    object.Update(0.5f);
    object.AddPathPoint(10, 10);
    // A curved path started mid-move stops the bent move at once.
    object.FollowPath(&loop, 1.0f, true);
    EXPECT_FALSE(object.m_bMoveActive);
    EXPECT_EQ(object.m_pathPoints.size(), 3u);
    object.Update(1.0f);
    EXPECT_EQ(object.m_vPos.x, 10.0f);
    EXPECT_EQ(reports.Take(), Reports{"path"});

    object.AddPathPoint(0, 0);
    object.AddPathPoint(100, 0);
    object.AddPathPoint(100, 100);
    object.FollowPath(&loop, 3.0f, true);
    object.Update(0.5f);
    // The bent move likewise stops the path, and it ends on its own target after four
    // quarter-second updates.
    object.MoveTo(&loop, 300, 300, 1.0f, false, 20.0f);
    EXPECT_FALSE(object.m_bPathActive);
    EXPECT_EQ(object.m_pathPoints.size(), 7u);
    for (int i = 0; i < 4; ++i)
        object.Update(0.25f);
    EXPECT_EQ(object.m_vPos.x, 300.0f);
    EXPECT_EQ(reports.Take(), Reports{"move"});
}

TEST_F(TweenTest, OnePointPaths) {
    object.m_vPos = Vec3{0, 0, 0};
    object.AddPathPoint(30, 40);
    // A straight one-point path puts the object on that point at the first update.
    object.FollowPath(&loop, 1.0f, false);
    object.Update(0.1f);
    EXPECT_EQ(object.m_vPos.x, 30.0f);
    EXPECT_EQ(object.m_vPos.y, 40.0f);

    CObj curved;
    curved.AddPathPoint(30, 40);
    // A curved one-point path instead stays at its start until its time is up.
    curved.FollowPath(&loop, 1.0f, true);
    curved.Update(0.5f);
    EXPECT_EQ(curved.m_vPos.x, 0.0f);
    curved.Update(0.5f);
    EXPECT_EQ(curved.m_vPos.x, 30.0f);
    EXPECT_EQ(curved.m_vPos.y, 40.0f);
}

TEST_F(TweenTest, PathWithoutPointsFinishesOnTheNextUpdate) {
    object.m_vPos = Vec3{7, 8, 9};
    // With no points the path has nothing to move along, so it reports at once and leaves the
    // position as it was.
    object.FollowPath(&loop, 5.0f, true);
    object.Update(0.01f);
    EXPECT_EQ(reports.Take(), Reports{"path"});
    EXPECT_EQ(object.m_vPos.x, 7.0f);
    EXPECT_EQ(object.m_vPos.y, 8.0f);
}

// Tweens of equal length report one a frame, in the update order: the ones after a finished tween
// are not advanced in its frame.
TEST_F(TweenTest, OneCompletionPerFrame) {
    object.MoveTo(&loop, 100, 0, 1.0f, false, 0.0f);
    object.FadeTo(&loop, 0.5f, 1.0f);
    object.ScaleTo(&loop, true, 2, 2, 0, 0, 1.0f);
    // Each tween is halfway after this update.
    object.Update(0.5f);
    EXPECT_TRUE(reports.Take().empty());
    // The move finishes first. Scale and fade are not advanced in this frame, so scale stays at
    // 1.5, halfway from 1 to 2.
    object.Update(0.5f);
    EXPECT_EQ(reports.Take(), Reports{"move"});
    EXPECT_FLOAT_EQ(object.m_vScale[0].x, 1.5f);
    // Scale ends a frame late. Fade is still at 0.75, halfway from 1 to 0.5.
    object.Update(0.5f);
    EXPECT_EQ(reports.Take(), Reports{"scale"});
    EXPECT_FLOAT_EQ(object.m_fAlpha, 0.75f);
    object.Update(0.5f);
    EXPECT_EQ(reports.Take(), Reports{"fade"});
}

TEST_F(TweenTest, RotationWrapsBothWays) {
    struct Case {
        float from, to;
        bool clockwise;
        float halfway, end;
    };
    // Clockwise raises the angle: 350 to 10 passes 360 and ends at 10. Counter-clockwise 10 to 350
    // passes 0 and ends at -10.
    for (Case c : {Case{350, 10, true, 360, 10}, Case{10, 350, false, 0, -10}, Case{0, 90, true, 45, 90},
                   Case{90, 0, false, 45, 0}}) {
        CObj turning;
        turning.m_vRot[0].z = c.from * kDegToRad;
        turning.RotateTo(&loop, true, c.clockwise, c.to, 0, 0, 1.0f);
        turning.Update(0.5f);
        EXPECT_NEAR(Degrees(turning.m_vRot[0].z), c.halfway, 0.01f) << c.from << " to " << c.to;
        turning.Update(0.5f);
        EXPECT_NEAR(Degrees(turning.m_vRot[0].z), c.end, 0.01f) << c.from << " to " << c.to;
    }
    EXPECT_EQ(reports.Take(), (Reports{"rotate", "rotate", "rotate", "rotate"}));
}

TEST_F(TweenTest, InterruptedRotationStartsFromTheWrappedAngle) {
    object.RotateTo(&loop, false, true, 400, 0, 0, 2.0f);
    // The angle is set past a full turn while the first rotation runs. The new rotation starts
    // from 400 wrapped to 40.
    object.m_vRot[1].z = 400 * kDegToRad;
    object.RotateTo(&loop, false, true, 90, 5, 6, 1.0f);
    EXPECT_NEAR(Degrees(object.m_rotation[1].start), 40.0f, 0.01f);
    EXPECT_EQ(object.m_vPivot[1].x, 5.0f);
    object.Update(1.0f);
    EXPECT_NEAR(Degrees(object.m_vRot[1].z), 90.0f, 0.01f);
}

TEST_F(TweenTest, FadesSetAlphaAndHideAtZero) {
    object.FadeTo(&loop, 0.5f, 1.0f);
    object.Update(0.5f);
    // Alpha 0.75 gives a byte of 191, from 0.75 × 255 = 191.25 cut down. The full 0.5 gives 127.
    EXPECT_FLOAT_EQ(object.m_fAlpha, 0.75f);
    EXPECT_EQ(object.m_nAlpha, 191);
    object.Update(0.5f);
    EXPECT_EQ(object.m_nAlpha, 127);
    EXPECT_TRUE(object.IsVisible());

    object.FadeTo(&loop, 0.0f, 0.25f);
    object.Update(0.25f);
    EXPECT_EQ(object.m_nAlpha, 0);
    EXPECT_FALSE(object.IsVisible());

    // Fading a hidden object in starts it visible at alpha 0.
    object.FadeTo(&loop, 1.0f, 1.0f);
    EXPECT_TRUE(object.IsVisible());
    object.Update(0.5f);
    EXPECT_EQ(object.m_nAlpha, 127);
    EXPECT_EQ(reports.Take(), (Reports{"fade", "fade"}));
}

TEST_F(TweenTest, DiffuseAndScaleChannels) {
    object.DiffuseTo(&loop, 0, 0.5f, 1, 0, 1.0f);
    // false picks scale channel 1 with pivot (10,20), so channel 0 keeps its 1.
    object.ScaleTo(&loop, false, 3, 5, 10, 20, 1.0f);
    object.Update(0.5f);
    // Halfway from 1 toward 0 for red and alpha.
    EXPECT_FLOAT_EQ(object.m_material.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(object.m_material.diffuse.a, 0.5f);
    // x halfway from 1 to 3 is 2, and y halfway from 1 to 5 is 3.
    EXPECT_FLOAT_EQ(object.m_vScale[1].x, 2.0f);
    EXPECT_FLOAT_EQ(object.m_vScale[1].y, 3.0f);
    EXPECT_EQ(object.m_vScale[0].x, 1.0f);
    EXPECT_EQ(object.m_vPivot[1].y, 20.0f);
    object.Update(0.5f);
    // Both tweens end on the second update, but diffuse reports one frame after scale.
    object.Update(0.5f);
    EXPECT_EQ(object.m_material.diffuse.g, 0.5f);
    EXPECT_EQ(object.m_vScale[1].y, 5.0f);
    EXPECT_EQ(reports.Take(), (Reports{"scale", "diffuse"}));
}

TEST_F(TweenTest, ZoomOutHidesAndRestoresScale) {
    object.m_nZoomMode = CObj::ZoomOut;
    object.m_fZoom = 1.0f;
    // No Zoom call is made here, so the loop is set by hand to receive the "zoom" report.
    object.m_pTweenLoop = &loop;
    // Zooming out from 1 is at scale 0.5 after 0.1 s.
    object.Update(0.1f);
    EXPECT_FLOAT_EQ(object.m_vScale[0].x, 0.5f);
    EXPECT_TRUE(object.IsVisible());
    object.Update(0.1f);
    // At the end the object is hidden and its scale is put back to 1.
    EXPECT_EQ(object.m_vScale[0].x, 1.0f);
    EXPECT_FALSE(object.IsVisible());
    EXPECT_EQ(reports.Take(), Reports{"zoom"});

    object.m_nZoomMode = CObj::ZoomIn;
    object.m_fZoom = 0.001f;
    object.Update(0.1f);
    EXPECT_NEAR(object.m_vScale[0].y, 0.501f, 1e-5f);
    object.Update(0.1f);
    EXPECT_EQ(object.m_vScale[0].y, 1.0f);
    EXPECT_EQ(reports.Take(), Reports{"zoom"});
}

// Code and data that start a tween without a script's words get the same end: at the next update.
TEST_F(TweenTest, ATweenStartedWithNoFiniteDurationEndsAtTheNextUpdate) {
    // NaN and infinite durations both end on the next update. The fade reports one frame later
    // only because the move took that frame's completion.
    object.MoveTo(&loop, 10, 20, std::nanf(""), false, 0.0f);
    object.FadeTo(&loop, 0.5f, INFINITY);
    object.Update(0.1f);
    EXPECT_EQ(object.m_vPos.x, 10.0f);
    EXPECT_EQ(object.m_vPos.y, 20.0f);
    object.Update(0.1f);
    EXPECT_EQ(object.m_nAlpha, 127);
    EXPECT_EQ(reports.Take(), (Reports{"move", "fade"}));
}

TEST_F(TweenTest, NoInterpreterRunsSilently) {
    // With no loop the move still runs to its end but reports to no one.
    object.MoveTo(nullptr, 10, 10, 0.1f, false, 0);
    object.Update(0.1f);
    EXPECT_EQ(object.m_vPos.x, 10.0f);
    EXPECT_TRUE(reports.Take().empty());
}

namespace {

// Every call passes four doubles whatever the format uses. Text past 95 characters is cut off by
// snprintf.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

} // namespace

// A duration that is no finite number of seconds, as a script may hold one, would never run out: the
// waiting command would keep the interpreter busy, and so the input gate shut, for good. The script's
// word counts as 0, so the tween ends at the next update on its final value, and the script goes on. "note"
// is no verb of the game; it shows in the interpreter's log when the script gets to it.
TEST(TweenDurationTest, ATweenOfNoFiniteDurationEndsAtTheNextUpdateAndTheScriptGoesOn) {
    using State = std::function<std::string(CObj&)>;
    const State position = [](CObj& o) { return Format("%g,%g", o.m_vPos.x, o.m_vPos.y); };
    // The alpha byte is passed as a double so that %g can print it.
    const State alpha = [](CObj& o) { return Format(o.IsVisible() ? "%g shown" : "%g hidden", o.m_nAlpha); };
    const State scale0 = [](CObj& o) { return Format("%g,%g", o.m_vScale[0].x, o.m_vScale[0].y); };
    const State scale1 = [](CObj& o) { return Format("%g,%g", o.m_vScale[1].x, o.m_vScale[1].y); };
    const State turn0 = [](CObj& o) { return Format("%.1f", o.m_vRot[0].z / kDegToRad); };
    const State turn1 = [](CObj& o) { return Format("%.1f", o.m_vRot[1].z / kDegToRad); };
    const State tint = [](CObj& o) {
        const Color4& t = o.m_material.diffuse;
        return Format("%g %g %g %g", t.r, t.g, t.b, t.a);
    };
    struct Case {
        const char* line;
        // The references point at the State lambdas above, which outlive the array.
        const State& state;
        const char* end;
    };
    // A relative move from (100,50) ends at (110,70). A held path ends on its last point (60,80).
    // A counter-clockwise turn from 0 to 90 ends at -270.
    const Case cases[] = {
        {"fade flag 0.5 nan", alpha, "127 shown"},          {"fade flag 0 inf", alpha, "0 hidden"},
        {"move flag 10 20 nan", position, "10,20"},         {"move flag 10 20 -nan rel", position, "110,70"},
        {"move flag 10 20 infinity 30", position, "10,20"}, {"path flag held nan", position, "60,80"},
        {"path flag held curve inf", position, "60,80"},    {"rotate flag cw 90 nan", turn0, "90.0"},
        {"rotate flag ccw 90 5 5 inf", turn1, "-270.0"},    {"scale flag 2 3 nan", scale0, "2,3"},
        {"scale flag 2 3 5 5 inf", scale1, "2,3"},          {"diffuse flag 1 0.5 0 1 nan", tint, "1 0.5 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SceneTestWorld world;
        CScene room;
        room.Load(nullptr);
        g_pCurrentScene = &room; // the verbs act only while a scene is current
        CObjSprite* flag = world.AddSprite(room, "flag", 100, 50, 0);
        flag->m_material.diffuse = Color4{0.25f, 0.25f, 0.25f, 0.25f};
        // "held" names no path object: the flag follows the points it holds.
        flag->AddPathPoint(30, 40);
        flag->AddPathPoint(60, 80);

        // The note after the comma shows, through the log, that the script went past the tween.
        world.loop.RunScript((std::string(c.line) + ", note next").c_str(), nullptr);
        world.Pump();
        // The tween command keeps the interpreter waiting until the tween reports.
        EXPECT_TRUE(world.loop.IsBusy());
        // One object update ends the tween, and the loop update lets the script go on to the note.
        flag->Update(0.1f);
        world.loop.Update(0.1f);
        world.Pump();
        EXPECT_EQ(world.log.Started({"note"}), std::vector<std::string>{"note next"});
        EXPECT_FALSE(world.loop.IsBusy());
        EXPECT_EQ(c.state(*flag), c.end);
        EXPECT_TRUE(world.log.Has("is no finite number")) << "the log tells why the tween ended at once";
        // Cleared so that the next case, or the next test, does not see a room that has gone out
        // of scope.
        g_pCurrentScene = nullptr;
    }
}
