#include "InterfaceWorld.h"

#include "app/App.h"
#include "app/WinMain.h"
#include "core/DebugLog.h"
#include "core/ViewLayers.h"
#include "platform/Display.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

class InterfaceOverlayTest : public ::testing::Test {
protected:
    void TearDown() override { g_bPaused = 0; }
    // The completion reports the interpreters received since the last call.
    int TakeReports() { return int(world.log.TakeReports().size()); }
    // The scales at which the held item was drawn: its icon is drawn at half of it.
    std::vector<float> HeldScales() const {
        std::vector<float> scales;
        for (const DrawCall& call : world.device.Draws())
            if (call.texture == "inventory\\key.png")
                scales.push_back(2 * std::sqrt(call.transform.m11 * call.transform.m11 +
                                               call.transform.m12 * call.transform.m12));
        return scales;
    }
    void Step(float dt, int times = 1) {
        for (int i = 0; i < times; ++i)
            world.ui->Update(dt);
    }
    std::vector<DrawCall> Fills() const {
        std::vector<DrawCall> fills;
        for (const DrawCall& call : world.device.calls)
            if (call.kind == DrawCall::Fill)
                fills.push_back(call);
        return fills;
    }
    // An object under the mouse with an action, a label and a cursor number.
    CObjHotSpot* HoverObject(const char* label, short cursor) {
        CObjHotSpot* spot = world.AddSpot("thing", RECT{100, 100, 200, 200}, "act look");
        spot->m_defaultLabel = label;
        spot->m_nDefaultCursor = cursor;
        g_MouseX = 150;
        g_MouseY = 160;
        world.ui->Update(0);
        return spot;
    }

    InterfaceWorld world;
};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST_F(InterfaceOverlayTest, TextTableLookups) {
    const std::string longText(700, 'x');
    const std::string key31(31, 'k');
    world.Start("key\ttext\tbox\n"
                "door\t\"The \"\"red\"\" door\"\n"
                "Lamp\tAn old lamp\tA lamp in the box\n"
                "notext\n" +
                key31 + "\tthirty-one\n" + "long\t" + longText + "\n" + "\n" + "after\tbeyond the end\n");
    struct Case {
        const char* key;
        bool found;
        std::string text;
    };
    const Case cases[] = {
        {"door", true, "The \"red\" door"},
        {"LAMP", true, "An old lamp"},
        {"notext", true, ""},
        {key31.c_str(), true, "thirty-one"},
        {"long", true, longText},
        {"after", false, "Interface Text Not Found"},
        {"missing", false, "Interface Text Not Found"},
        {"key", false, "Interface Text Not Found"},
    };
    for (const Case& c : cases) {
        std::string text = "stale";
        EXPECT_EQ(world.ui->GetInterfaceText(c.key, text), c.found) << c.key;
        EXPECT_EQ(text, c.text) << c.key;
    }
}

TEST_F(InterfaceOverlayTest, MissingTableFindsNothing) {
    world.ui = std::make_unique<CInterface>(); // no packs mounted: no table
    std::string text;
    EXPECT_FALSE(world.ui->GetInterfaceText("pause1", text));
    EXPECT_EQ(text, "Interface Text Not Found");
}

TEST_F(InterfaceOverlayTest, FadesStepAndReport) {
    world.Start();
    struct Case {
        short mode;
        float dt;
        int steps;
        float alpha;
        short modeAfter;
        int reported;
        float startAlpha = -1; // set after the start, as a script's third word does
    };
    // The last two start at their end: each is over at the next step.
    const Case cases[] = {
        {1, 0.25f, 1, 187.5f, 1, 0},  {1, 0.25f, 2, 255, 1, 1}, {1, 0.25f, 4, 255, 1, 1},
        {2, 0.25f, 1, 67.5f, 2, 0},   {2, 0.25f, 2, 0, 0, 1},   {2, 0.1f, 10, 0, 0, 1},
        {1, 0.1f, 3, 255, 1, 1, 255}, {2, 0.1f, 1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        TakeReports();
        world.ui->StartFade(c.mode, nullptr, 750);
        if (c.startAlpha >= 0)
            world.ui->m_fFadeAlpha = c.startAlpha;
        Step(c.dt, c.steps);
        EXPECT_FLOAT_EQ(world.ui->m_fFadeAlpha, c.alpha) << c.mode << " x" << c.steps;
        EXPECT_EQ(world.ui->m_nFadeMode, c.modeAfter) << c.mode << " x" << c.steps;
        EXPECT_EQ(TakeReports(), c.reported) << c.mode << " x" << c.steps;
    }
}

TEST_F(InterfaceOverlayTest, BlackHoldRefusesClicksUntilAFadeInEnds) {
    world.Start();
    world.AddSpot("door", RECT{100, 100, 200, 200}, "act open");
    world.ui->StartFade(1, nullptr, 750);
    Step(0.5f);
    world.ui->OnClick(150, 150);
    world.ui->StartFade(2, nullptr, 750);
    Step(0.25f);
    world.ui->OnClick(150, 150);
    world.Pump();
    EXPECT_TRUE(world.Log().empty());
    Step(0.25f);
    world.ui->OnClick(150, 150);
    world.Pump();
    EXPECT_EQ(world.Log(), std::vector<std::string>{"act open"});
}

TEST_F(InterfaceOverlayTest, FadeColourAndDrawing) {
    world.Start();
    world.ui->m_bFadeWhite = true;
    world.ui->StartFade(1, nullptr, 750); // starting a fade makes it black again
    world.ui->m_fFadeAlpha = 128.7f;
    world.ui->Render();
    ASSERT_EQ(Fills().size(), 1u);
    EXPECT_EQ(Fills()[0].argb, 0x80000000u);
    EXPECT_TRUE(SameRect(Fills()[0].rect, RECT{-1, -1, 1367, 769}));

    world.device.Clear();
    world.ui->m_bFadeWhite = true; // white colours a running fade
    world.ui->Render();
    EXPECT_EQ(Fills().at(0).argb, 0x80ffffffu);

    world.device.Clear();
    world.ui->DrawFade(0, nullptr);
    world.ui->DrawFade(300, nullptr);
    ASSERT_EQ(Fills().size(), 1u);
    EXPECT_EQ(Fills()[0].argb, 0xffffffffu);
}

TEST_F(InterfaceOverlayTest, LetterboxSlidesAndReports) {
    world.Start();
    struct Case {
        const char* name;
        short state;
        float startHeight;
        int steps; // of 0.1 s
        float height;
        short stateAfter;
        int reported;
    };
    const Case cases[] = {
        {"sliding in", 1, 0, 2, 50, 1, 0},
        {"in", 1, 0, 4, 84, 2, 1},
        {"in while shown", 1, 84, 1, 84, 2, 1},
        {"sliding out", 3, 84, 2, 34, 3, 0},
        {"out", 3, 84, 4, 0, 0, 1},
    };
    for (const Case& c : cases) {
        TakeReports();
        world.ui->SetLetterbox(c.startHeight > 0 ? 2 : 0);
        world.ui->SetLetterboxListener(c.state, &world.loop);
        Step(0.1f, c.steps);
        EXPECT_NEAR(world.ui->GetLetterboxHeight(), c.height, 1e-3) << c.name;
        EXPECT_EQ(world.ui->GetLetterboxState(), c.stateAfter) << c.name;
        EXPECT_EQ(TakeReports(), c.reported) << c.name;
    }
    // "on" and "off" jump without a report.
    TakeReports();
    world.ui->SetLetterbox(2);
    Step(0.1f);
    EXPECT_EQ(world.ui->GetLetterboxHeight(), 84);
    world.device.Clear();
    world.ui->Render();
    ASSERT_EQ(Fills().size(), 2u);
    EXPECT_TRUE(SameRect(Fills()[0].rect, RECT{-1, -1, 1367, 84}));
    EXPECT_TRUE(SameRect(Fills()[1].rect, RECT{-1, 684, 1367, 769}));
    EXPECT_EQ(Fills()[0].argb, 0xff000000u);
    world.ui->SetLetterbox(0);
    Step(0.1f);
    EXPECT_EQ(world.ui->GetLetterboxHeight(), 0);
    EXPECT_EQ(TakeReports(), 0);
}

TEST_F(InterfaceOverlayTest, DrawnCursorFollowsTheHoveredObject) {
    world.Start();
    world.state->m_options.drawnCursor = 1;
    struct Case {
        short cursor;
        const char* picture;
        bool pulses;
    };
    const Case cases[] = {
        {1, "interface\\cursor_look.png", true},
        {14, "interface\\cursor_app.png", true},
        {15, "interface\\cursor01.png", false},
        {-3, "interface\\cursor01.png", false},
    };
    CObjHotSpot* spot = HoverObject("lamp", 0);
    Step(0.1f); // pulse 1.1 (plus the hover step)
    for (const Case& c : cases) {
        spot->m_nDefaultCursor = c.cursor;
        world.device.Clear();
        world.ui->Render();
        const std::vector<DrawCall> draws = world.device.Draws();
        ASSERT_EQ(draws.size(), 2u) << c.cursor; // the tooltip back, then the cursor
        EXPECT_EQ(draws[1].texture, c.picture) << c.cursor;
        // Scaled about its centre (16,16), its unscaled top left on the mouse point.
        const float scale = c.pulses ? world.ui->GetPulseScale() : 1.0f;
        EXPECT_NEAR(draws[1].X(), 150 + 16 - 16 * scale, 1e-3) << c.cursor;
        EXPECT_NEAR(draws[1].Y(), 160 + 16 - 16 * scale, 1e-3) << c.cursor;
    }
    EXPECT_GT(world.ui->GetPulseScale(), 1.0f);
}

TEST_F(InterfaceOverlayTest, PulseSwingsBetweenOneAndAQuarter) {
    world.Start();
    const float expected[] = {1.1f, 1.2f, 1.25f, 1.15f, 1.05f, 1.0f, 1.1f};
    for (float scale : expected) {
        Step(0.1f);
        EXPECT_NEAR(world.ui->GetPulseScale(), scale, 1e-4);
    }
}

TEST_F(InterfaceOverlayTest, TooltipBesideTheCursor) {
    world.Start();
    world.state->m_options.drawnCursor = 0;
    HoverObject("door", 2);
    world.ui->Render();
    ASSERT_EQ(world.Texts().size(), 1u);
    const TextItem tip = world.Texts()[0];
    EXPECT_EQ(tip.text, "The \"red\" door");
    const int w = int(tip.text.size()) * 10; // the test font's advance
    EXPECT_TRUE(SameRect(tip.rect, RECT{150 + 28, 160 + 18, 150 + 28 + w, 160 + 48}));
    EXPECT_EQ(tip.font, 1);
    EXPECT_EQ(tip.colour, 0xffc3a464u);
    EXPECT_EQ(tip.format, 4);
    const std::vector<DrawCall> draws = world.device.Draws();
    ASSERT_EQ(draws.size(), 1u); // the system cursor draws no sprite
    EXPECT_EQ(draws[0].texture, "interface\\cur_back1.png");
    EXPECT_NEAR(draws[0].transform.m11, w / 97.0f, 1e-4);

    world.state->m_options.drawnCursor = 1;
    world.ui->Render();
    ASSERT_EQ(world.Texts().size(), 1u);
    EXPECT_TRUE(SameRect(world.Texts()[0].rect, RECT{150 + 48, 160 + 38, 150 + 48 + w, 160 + 68}));
}

// A display narrower than 16:9 shows only the middle of the screen (g_rcVisible): beside an object near its
// right edge the tooltip slides left, its back's end included, so that the player reads it whole; where it
// fits it stays beside the cursor.
TEST_F(InterfaceOverlayTest, TooltipStaysWithinWhatTheDisplayShows) {
    world.Start();
    world.state->m_options.drawnCursor = 1;
    const RECT wholeScreen = g_rcVisible;
    CObjHotSpot* spot = world.AddSpot("thing", RECT{1080, 300, 1190, 560}, "act look");
    spot->m_defaultLabel = "door";
    g_MouseX = 1150;
    g_MouseY = 400;
    const int w = 14 * 10; // "The "red" door" in the test font
    const RECT displays[] = {RECT{0, 0, 1366, 768}, RECT{171, 0, 1195, 768}, RECT{43, 0, 1323, 768}};
    for (const RECT& visible : displays) {
        SCOPED_TRACE(visible.right);
        g_rcVisible = visible;
        world.ui->Update(0);
        world.device.Clear();
        world.ui->Render();
        ASSERT_EQ(world.Texts().size(), 1u);
        const RECT text = world.Texts()[0].rect;
        EXPECT_EQ(text.right - text.left, w);
        EXPECT_EQ(text.top, 400 + 38);
        const std::vector<DrawCall> draws = world.device.Draws();
        ASSERT_FALSE(draws.empty());
        ASSERT_EQ(draws[0].texture, "interface\\cur_back1.png");
        const float backRight = draws[0].Bounds().right;
        if (visible.right == 1366) {
            EXPECT_EQ(text.left, 1150 + 48); // it fits beside the cursor
        } else {
            EXPECT_LE(backRight, float(visible.right));
            EXPECT_GT(backRight, float(visible.right) - 1.5f); // slid no further than it must
        }
    }
    g_rcVisible = wholeScreen;
}

// Near the screen's right or bottom edge the label and its back move left or up by what of them would fall
// off the screen, and no further; in the middle of the screen they stay beside the cursor.
TEST_F(InterfaceOverlayTest, TooltipStaysOnTheScreen) {
    world.Start();
    CObjHotSpot* spot = world.AddSpot("thing", RECT{0, 0, 1366, 768}, "act look");
    spot->m_defaultLabel = "door";
    spot->m_nDefaultCursor = 1;
    struct Case {
        int x, y;
        bool atRight, atBottom; // the label reaches that edge of the screen
    } cases[] = {
        {150, 160, false, false}, // the middle
        {1360, 300, true, false}, // the right edge
        {150, 760, false, true},  // the bottom edge, left of the bar
        {1365, 767, true, true},  // the bottom right corner
        {1100, 745, false, true}, // right of the bar, near the bottom
    };
    for (bool ownCursor : {false, true}) {
        world.state->m_options.drawnCursor = ownCursor ? 1 : 0;
        const int dx = ownCursor ? 48 : 28;
        const int dy = ownCursor ? 38 : 18;
        std::optional<float> backOffset; // where the back lies from the label's left end
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) +
                         (ownCursor ? " drawn" : " system"));
            g_MouseX = float(c.x);
            g_MouseY = float(c.y);
            world.ui->Update(0);
            world.device.Clear();
            world.ui->Render();
            ASSERT_EQ(world.Texts().size(), 1u);
            const RECT label = world.Texts()[0].rect;
            const std::vector<DrawCall> draws = world.device.Draws();
            ASSERT_FALSE(draws.empty());
            ASSERT_EQ(draws[0].texture, "interface\\cur_back1.png");
            const DrawCall::Box back = draws[0].Bounds();
            EXPECT_EQ(label.right - label.left, 140) << "the label keeps its width";
            EXPECT_EQ(label.bottom - label.top, 30);
            const float left = std::min(float(label.left), back.left);
            const float top = std::min(float(label.top), back.top);
            const float right = std::max(float(label.right), back.right);
            const float bottom = std::max(float(label.bottom), back.bottom);
            EXPECT_GE(left, 0.0f);
            EXPECT_GE(top, 0.0f);
            EXPECT_LE(right, 1366.0f);
            EXPECT_LE(bottom, 768.0f);
            if (c.atRight)
                EXPECT_GT(right, 1365.0f) << "moved left by more than fell outside";
            else
                EXPECT_EQ(label.left, c.x + dx);
            if (c.atBottom)
                EXPECT_GT(bottom, 767.0f) << "moved up by more than fell outside";
            else
                EXPECT_EQ(label.top, c.y + dy);
            if (!backOffset)
                backOffset = back.left - float(label.left);
            EXPECT_NEAR(back.left - float(label.left), *backOffset, 1e-3)
                << "the back stays behind the label";
            EXPECT_NEAR(back.top, float(label.top), 1e-3);
        }
    }
}

TEST_F(InterfaceOverlayTest, NoTooltipWithoutATextButStillTheCursor) {
    world.Start();
    world.state->m_options.drawnCursor = 1;
    HoverObject("unknown_label", 2);
    world.ui->Render();
    EXPECT_TRUE(world.Texts().empty());
    EXPECT_EQ(world.device.DrawnTextures(), std::vector<std::string>{"interface\\cursor_take.png"});
}

TEST_F(InterfaceOverlayTest, SystemCursorShapeIsHandedOverOnChange) {
    world.Start();
    world.state->m_options.drawnCursor = 0;
    CObjHotSpot* spot = HoverObject("lamp", 3);
    world.ui->Render();
    EXPECT_EQ(g_hCursor, sys::CursorShape::Move);
    g_hCursor = sys::CursorShape::Hand; // a shape handed over again would show
    world.ui->Render();
    EXPECT_EQ(g_hCursor, sys::CursorShape::Hand);
    spot->m_nDefaultCursor = 20; // outside the table: the arrow
    world.ui->Render();
    EXPECT_EQ(g_hCursor, sys::CursorShape::Arrow);

    // With an item held the held item is drawn and the shape stays.
    spot->m_nDefaultCursor = 1;
    world.HoldItem();
    world.device.Clear();
    world.ui->Render();
    EXPECT_EQ(g_hCursor, sys::CursorShape::Arrow);
    EXPECT_EQ(HeldScales(), std::vector<float>{1.0f});
    EXPECT_TRUE(world.Texts().empty()); // no tooltip beside a held item
}

TEST_F(InterfaceOverlayTest, HeldItemPulsesOverAnObjectThatTakesIt) {
    world.Start();
    CObjHotSpot* spot = HoverObject("lamp", 0);
    spot->m_actions.push_back(ConditionPair("using key", "use key"));
    world.HoldItem();
    Step(0.1f);
    world.device.Clear();
    world.ui->Render();
    spot->m_actions[0] = ConditionPair("using key, nopulse", "use key");
    world.ui->Render();
    const std::vector<float> heldScales = HeldScales();
    ASSERT_EQ(heldScales.size(), 2u);
    EXPECT_NEAR(heldScales[0], world.ui->GetPulseScale(), 1e-5);
    EXPECT_EQ(heldScales[1], 1.0f);
}

TEST_F(InterfaceOverlayTest, NothingDrawnWhereTheCursorMayNotShow) {
    world.Start();
    world.state->m_options.drawnCursor = 1;
    HoverObject("door", 1);
    LoggingOverlay& overlay = world.AddOverlay();
    overlay.hidesCursor = true;
    world.ui->Render();
    overlay.hidesCursor = false;
    g_bMouseOutside = 1;
    world.ui->Render();
    EXPECT_TRUE(world.device.Draws().empty());
    EXPECT_TRUE(world.Texts().empty());
}

TEST_F(InterfaceOverlayTest, PauseOverlay) {
    world.Start();
    g_bPaused = 1;
    world.ui->Render();
    ASSERT_EQ(Fills().size(), 1u);
    EXPECT_EQ(Fills()[0].argb, 0xe0000000u);
    const std::vector<TextItem> texts = world.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Paused");
    EXPECT_TRUE(SameRect(texts[0].rect, RECT{0, 0, 1366, 384}));
    EXPECT_EQ(texts[0].font, 4);
    EXPECT_EQ(texts[0].format, 9);
    EXPECT_EQ(texts[1].text, "Click to go on");
    EXPECT_TRUE(SameRect(texts[1].rect, RECT{0, 384, 1366, 768}));
    EXPECT_EQ(texts[1].font, 3);
    EXPECT_EQ(texts[1].format, 1);
    EXPECT_EQ(texts[1].colour, 0xf0ffffffu);
}

TEST_F(InterfaceOverlayTest, HoverFollowsTheGateAndTheBar) {
    world.Start();
    CObjHotSpot* spot = HoverObject("lamp", 1);
    EXPECT_EQ(world.ui->GetHoveredObject(), spot);
    world.ui->StartFade(1, nullptr, 750);
    Step(0);
    EXPECT_EQ(world.ui->GetHoveredObject(), nullptr);

    // Over the bar, the hovered object comes from the bar's scene: its art.
    world.ui->m_nFadeMode = 0;
    g_MouseX = 700;
    g_MouseY = 700;
    Step(0);
    ASSERT_NE(world.ui->GetHoveredObject(), nullptr);
    EXPECT_EQ(world.ui->GetHoveredObject(), world.bar->m_pBarScene->FindObject("uibar.png"));
}

// A paused frame draws without an update: an object deleted since the last one must not be read.
TEST_F(InterfaceOverlayTest, DeletedObjectIsNoLongerHovered) {
    world.Start();
    CObjHotSpot* spot = HoverObject("lamp", 1);
    ASSERT_EQ(world.ui->GetHoveredObject(), spot);
    world.scene.GetObjects()->DestroyObject(spot);
    EXPECT_EQ(world.ui->GetHoveredObject(), nullptr);
    g_bPaused = 1;
    world.ui->Render();
    EXPECT_EQ(world.Texts().size(), 2u); // the pause texts, no tooltip
}

// A private interpreter that started a fade or a slide may be gone when it ends.
TEST_F(InterfaceOverlayTest, ListenerDestroyedBeforeTheEndIsNotTold) {
    world.Start();
    auto line = std::make_unique<CEventLoop>();
    world.ui->StartFade(1, line.get(), 750);
    world.ui->SetLetterboxListener(1, line.get());
    line.reset();
    Step(0.5f);
    EXPECT_EQ(world.ui->m_fFadeAlpha, 255);
    EXPECT_EQ(world.ui->GetLetterboxState(), 2);
    EXPECT_EQ(TakeReports(), 0);
}
