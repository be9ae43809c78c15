#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/AudioManager.h"
#include "platform/AudioTrack.h"
#include "scene/Obj.h"
#include "support/AudioWorld.h"

namespace {

// Conditions the evaluator treats as true and false whatever the game state.
constexpr const char* kTrue = "1";
constexpr const char* kFalse = "!1";

void MakeSquare(CObj& object) {
    object.m_points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
}

} // namespace

TEST(ObjHitTest, SquarePolygonEdges) {
    CObj object;
    MakeSquare(object);
    struct Case {
        short x, y;
        bool inside;
    };
    for (Case c : {Case{5, 5, true}, Case{10, 5, true}, Case{0, 5, false}, Case{5, 0, false},
                   Case{5, 10, true}, Case{11, 5, false}, Case{5, 11, false}, Case{-1, 5, false}}) {
        EXPECT_EQ(object.PointInPolygon(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(object.HitTest(c.x, c.y, false), c.inside) << c.x << "," << c.y;
    }
}

// A polygon of any size is tested in place: here a 400-point circle of radius 100.
TEST(ObjHitTest, LargePolygons) {
    CObj object;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 400; ++i)
        object.m_points.push_back(POINT{int32_t(std::lround(500 + 100 * std::cos(2 * pi * i / 400))),
                                        int32_t(std::lround(300 + 100 * std::sin(2 * pi * i / 400)))});
    EXPECT_TRUE(object.HitTest(500, 300, false));
    EXPECT_TRUE(object.HitTest(590, 300, false));
    EXPECT_FALSE(object.HitTest(500, 410, false));
    EXPECT_FALSE(object.HitTest(580, 380, false));
    EXPECT_TRUE(object.HitTestPolygonRotated(500, 300, false));
}

// Points from a damaged file may lie anywhere in the int32 range; the test answers as it does for small
// polygons, whatever the differences of the coordinates.
TEST(ObjHitTest, PolygonsSpanningTheWholeIntRange) {
    struct Case {
        const char* what;
        std::vector<POINT> polygon;
        short x, y;
        bool inside;
    };
    const std::vector<POINT> wideTriangle = {
        {-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    // Above the diagonal from corner to corner of the int range: at y = 32767 the diagonal's crossing
    // takes a product beyond 64 bits.
    const std::vector<POINT> halfOfTheRange = {
        {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    for (const Case& c :
         {Case{"middle of a wide triangle", wideTriangle, 0, 0, true},
          Case{"beside a wide triangle's slope", wideTriangle, 32767, 32767, true},
          Case{"above the diagonal", halfOfTheRange, 0, 1000, true},
          Case{"below the diagonal", halfOfTheRange, 1000, 0, false},
          Case{"on the diagonal at the top of the short range", halfOfTheRange, 32767, 32767, true},
          Case{"left of the diagonal at the top", halfOfTheRange, -32768, 32767, true},
          Case{"just below the diagonal at the top", halfOfTheRange, 32767, 32766, false}}) {
        CObj object;
        object.m_points = c.polygon;
        EXPECT_EQ(object.HitTest(c.x, c.y, false), c.inside) << c.what;
        EXPECT_EQ(object.HitTestPolygonRotated(c.x, c.y, false), c.inside) << c.what;
    }
}

// A turn can carry a point from the data beyond the int range: it is held at the range's edge.
TEST(ObjHitTest, RotatedPolygonBeyondTheIntRange) {
    CObj object;
    object.m_points = {{0, 0}, {2000000000, 0}, {2000000000, 2000000000}, {0, 2000000000}};
    // An eighth of a turn stands the square on its corner at the origin; its top corner lies at 2.8e9.
    object.m_vRot[0].z = 45 * kDegToRad;
    EXPECT_TRUE(object.HitTestPolygonRotated(0, 1000, false));
    EXPECT_FALSE(object.HitTestPolygonRotated(1000, 500, false));
}

TEST(ObjHitTest, RectangleVisibilityAndPaths) {
    CObj object;
    SetRect(&object.m_rcHit, 10, 20, 30, 40);
    EXPECT_TRUE(object.HitTest(10, 20, false));
    EXPECT_FALSE(object.HitTest(30, 20, false));
    EXPECT_FALSE(object.HitTest(10, 40, false));
    // Hidden: only a test that requires visibility refuses it.
    EXPECT_FALSE(object.HitTest(15, 25, true));
    object.Show();
    EXPECT_TRUE(object.HitTest(15, 25, true));
    object.m_nTag = ObjTag::Path;
    EXPECT_FALSE(object.HitTest(15, 25, false));

    CObj empty;
    EXPECT_FALSE(empty.HitTest(0, 0, false));
}

TEST(ObjHitTest, RotatedPolygonTurnsAboutBothPivots) {
    CObj object;
    MakeSquare(object);
    // A quarter turn about (0, 0) moves the square to x in -10..0.
    object.m_vRot[0].z = 90 * kDegToRad;
    EXPECT_TRUE(object.HitTestPolygonRotated(-5, 5, false));
    EXPECT_FALSE(object.HitTestPolygonRotated(5, 5, false));
    // A half turn of channel 1 about (100, 0) then carries it to x in 200..210.
    object.m_vRot[1].z = 180 * kDegToRad;
    object.m_vPivot[1] = Vec3{100, 0, 0};
    EXPECT_TRUE(object.HitTestPolygonRotated(205, -5, false));
    // The plain test ignores the rotation.
    EXPECT_TRUE(object.HitTest(5, 5, false));
}

TEST(ObjGeometry, CentreAndBounds) {
    CObj object;
    SetRect(&object.m_rcHit, 0, 0, 100, 100);
    object.m_points = {{10000, 10020}, {10040, 10060}};
    RECT bounds;
    object.GetPolygonBounds(&bounds);
    EXPECT_EQ(bounds.left, 10000);
    EXPECT_EQ(bounds.top, 10020);
    EXPECT_EQ(bounds.right, 10040);
    EXPECT_EQ(bounds.bottom, 10060);
    short x = 0, y = 0;
    object.GetCenter(&x, &y); // the polygon wins over the rectangle
    EXPECT_EQ(x, 10020);
    EXPECT_EQ(y, 10040);

    object.m_points.clear();
    object.GetCenter(&x, &y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);

    SetRect(&object.m_rcHit, 0, 0, 0, 0);
    object.m_vPos = Vec3{100.7f, 200, 0};
    object.m_nWidth = 31;
    object.m_nHeight = 20;
    object.GetCenter(&x, &y);
    EXPECT_EQ(x, 115);
    EXPECT_EQ(y, 210);

    // Rectangles and positions from damaged data: the centre of a rectangle spanning the whole int range
    // is worked out without overflow (and cut to 16 bits, as every centre is); a position beyond the int
    // range is held to it.
    SetRect(&object.m_rcHit, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    object.GetCenter(&x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    SetRect(&object.m_rcHit, 0, 0, 0, 0);
    object.m_vPos = Vec3{3e30f, -3e30f, 0};
    object.GetCenter(&x, &y);
    EXPECT_EQ(x, short(INT32_MAX));
    EXPECT_EQ(y, short(INT32_MIN));
    const RECT picture = object.PictureRect();
    EXPECT_EQ(picture.left, INT32_MAX);
    EXPECT_EQ(picture.top, INT32_MIN);
}

TEST(ObjGeometry, MoveByAndDrag) {
    CObj object;
    SetRect(&object.m_rcHit, 1, 2, 3, 4);
    object.m_points = {{5, 5}};
    object.MoveBy(10, 20);
    EXPECT_EQ(object.m_rcHit.left, 11);
    EXPECT_EQ(object.m_rcHit.bottom, 24);
    EXPECT_EQ(object.m_points[0].y, 25);
    EXPECT_EQ(object.m_vPos.x, 10.0f);

    CObj empty;
    empty.MoveBy(10, 20);
    EXPECT_TRUE(IsRectEmpty(&empty.m_rcHit));
    EXPECT_EQ(empty.m_rcHit.left, 0);

    object.BeginDrag(100, 100);
    object.DragTo(110, 95);
    EXPECT_EQ(object.m_vPos.x, 20.0f);
    EXPECT_EQ(object.m_vPos.y, 15.0f);
    object.m_bNoDrag = 1;
    object.DragTo(200, 200);
    EXPECT_EQ(object.m_vPos.x, 20.0f);
    object.m_bNoDrag = 0;
    object.DragTo(201, 200); // the anchor followed the refused drag
    EXPECT_EQ(object.m_vPos.x, 21.0f);

    // A move that would carry a point or an edge from damaged data out of the int range leaves it at
    // the range's edge.
    CObj far;
    SetRect(&far.m_rcHit, INT32_MAX - 20, INT32_MIN, INT32_MAX - 5, INT32_MIN + 20);
    far.m_points = {{INT32_MAX - 5, INT32_MIN + 5}};
    far.MoveBy(10, -10);
    EXPECT_EQ(far.m_points[0].x, INT32_MAX);
    EXPECT_EQ(far.m_points[0].y, INT32_MIN);
    EXPECT_EQ(far.m_rcHit.left, INT32_MAX - 10);
    EXPECT_EQ(far.m_rcHit.top, INT32_MIN);
    EXPECT_EQ(far.m_rcHit.right, INT32_MAX);
    EXPECT_EQ(far.m_rcHit.bottom, INT32_MIN + 10);
}

TEST(ObjTexts, LabelsActionsAndCursors) {
    CObj object;
    object.m_defaultLabel = "Door";
    object.m_labels = {{kFalse, "Locked door"}, {"using key", "Unlock"}, {"score", "25"}};
    char out[64];

    object.GetLabel(out, sizeof out, false);
    EXPECT_STREQ(out, "Door");
    object.m_labels.push_back({kTrue, "Open door"});
    object.GetLabel(out, sizeof out, false);
    EXPECT_STREQ(out, "Open door");
    object.GetLabel(out, sizeof out, true); // only pairs about using an item, and no default
    EXPECT_STREQ(out, "");

    // Keys match without case and without evaluating the condition.
    EXPECT_TRUE(object.FindLabelByKey("SCORE", out, sizeof out));
    EXPECT_STREQ(out, "25");
    EXPECT_FALSE(object.FindLabelByKey("light", out, sizeof out));
    EXPECT_STREQ(out, "");

    char small[4];
    object.GetLabel(small, sizeof small, false);
    EXPECT_STREQ(small, "Ope");

    object.m_cursors = {{kFalse, "2"}, {kTrue, "13"}};
    EXPECT_EQ(object.GetCursor(), 13);
    object.m_cursors.clear();
    object.m_nDefaultCursor = 9;
    EXPECT_EQ(object.GetCursor(), 9);
}

TEST(ObjTexts, ActionsForHintsAndItems) {
    CObj object;
    char out[64];
    EXPECT_FALSE(object.HasAction(false));
    EXPECT_FALSE(object.GetAction(out, sizeof out, false, false, false));

    object.m_actions = {{"1 nopulse", "take coin"}};
    EXPECT_TRUE(object.GetAction(out, sizeof out, false, false, false));
    EXPECT_STREQ(out, "take coin");
    EXPECT_FALSE(object.GetAction(out, sizeof out, false, false, true));
    EXPECT_TRUE(object.GetAction(out, sizeof out, false, true, true));
    EXPECT_TRUE(object.HasAction(false));
    EXPECT_FALSE(object.HasAction(true));

    object.m_actions = {{"using key", "open door"}, {kFalse, "never"}};
    object.m_defaultAction = "look door";
    EXPECT_TRUE(object.HasAction(true)); // the pair mentions using, whatever it evaluates to
    EXPECT_TRUE(object.GetAction(out, sizeof out, true, true, false));
    EXPECT_STREQ(out, "open door");
    EXPECT_FALSE(object.GetAction(out, sizeof out, true, false, false));
    EXPECT_TRUE(object.GetAction(out, sizeof out, false, false, false));
    EXPECT_STREQ(out, "look door");
    EXPECT_TRUE(object.GetAction(nullptr, 0, false, false, false));
    EXPECT_TRUE(object.FindActionByKey("Using Key", out, sizeof out));
    EXPECT_STREQ(out, "open door");
}

TEST(ObjVisibility, ConditionShowsAndHidesWithTheTiedSound) {
    CObj object;
    object.m_sound = "fire.ogg";
    object.m_nSoundFlag = 1; // also the stream flag: a loose file
    {
        AudioWorld audio;
        audio.WriteFile("fire.ogg", ToneOgg(AudioWorld::kRate));
        object.RefreshVisibility();
        EXPECT_TRUE(object.IsVisible());
        const CAudioTrack* track = audio.Manager().GetTrack(AUDIO_CHANNEL_EFFECTS, 0);
        ASSERT_NE(track, nullptr);
        EXPECT_STREQ(track->GetName(), "fire.ogg");
        EXPECT_FALSE(track->IsLooping());
        object.Show(); // already playing: not started again
        EXPECT_EQ(audio.Manager().GetTrack(AUDIO_CHANNEL_EFFECTS, 1), nullptr);

        object.m_visibleIf = kFalse;
        object.RefreshVisibility();
        EXPECT_FALSE(object.IsVisible());
        EXPECT_FALSE(audio.Manager().IsPlaying("fire.ogg"));
        object.m_nSoundFlag = 0;
        object.Show(); // without the flag the sound is not tied to the object
        EXPECT_FALSE(audio.Manager().IsPlaying("fire.ogg"));
        object.Hide();
    }
    object.m_nSoundFlag = 1;
    object.Show(); // no audio manager: only the visible byte changes
    EXPECT_TRUE(object.IsVisible());
}

namespace {
// Records the state it is drawn in.
class DrawProbe : public CObj {
public:
    void Render() override {
        drawnAt = m_vPos;
        drawnAlpha = m_nAlpha;
        drawnScale = m_vScale[0].x;
        drawnRotation = m_vRot[0].z;
        drawnVisible = IsVisible();
    }
    Vec3 drawnAt;
    int drawnAlpha = 0;
    float drawnScale = 0, drawnRotation = 0;
    bool drawnVisible = false;
};
} // namespace

TEST(ObjDrawAt, DrawsElsewhereAndRestores) {
    DrawProbe probe;
    probe.m_vPos = Vec3{1, 2, 3};
    probe.m_nAlpha = 40;
    probe.m_vScale[0].x = 2;
    probe.DrawAt(100, 200, 0, -1, 0, 0);
    EXPECT_EQ(probe.drawnAt.x, 100.0f);
    EXPECT_EQ(probe.drawnAlpha, 40);
    EXPECT_EQ(probe.drawnScale, 2.0f);
    EXPECT_TRUE(probe.drawnVisible);

    probe.DrawAt(5, 6, 7, 128, 90, 0.5f);
    EXPECT_EQ(probe.drawnAlpha, 128);
    EXPECT_FLOAT_EQ(probe.drawnRotation, 90 * kDegToRad);
    EXPECT_EQ(probe.drawnScale, 0.5f);

    EXPECT_EQ(probe.m_vPos.x, 1.0f);
    EXPECT_EQ(probe.m_vPos.z, 3.0f);
    EXPECT_EQ(probe.m_nAlpha, 40);
    EXPECT_EQ(probe.m_vScale[0].x, 2.0f);
    EXPECT_EQ(probe.m_vRot[0].z, 0.0f);
    EXPECT_FALSE(probe.IsVisible());
}
