/*
 * Renders and updates scenes against the headless device and reads back the recorded draw calls,
 * clips, view layers, timers and reports. TestScene lets a check set the overlay, dim layer, panel
 * flag and puzzle spec directly. The fixture makes that scene current and starts the interface
 * layer, which draws the dimming quad. SceneGlintTest reads the idle glint's emitters back as
 * screen points. SceneHintTest adds an inventory model holding an item and the texture the hint
 * ring needs.
 */
#include "support/SceneTestWorld.h"

#include "core/Random.h"
#include "core/ViewLayers.h"
#include "scene/CircleEmitter.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"
#include "ui/Dialogue.h"
#include "ui/Inventory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Marks the overlay's three layers in the device's call list as fills of these colours.
constexpr uint32_t kMidLayer = 1, kRenderLayer = 2, kTopLayer = 3;

struct LayeredOverlay : CPuzzle {
    // Fills an empty rectangle in the given colour, so each overlay layer leaves a marker in the
    // device's call list between the sprite draws.
    static void Mark(uint32_t colour) { g_pRenderDevice->FillRect(RECT{}, colour); }
    void RenderMidLayer() override { Mark(kMidLayer); }
    void Render() override { Mark(kRenderLayer); }
    void RenderTop() override { Mark(kTopLayer); }
};

// A scene whose overlay and flags a test sets directly.
class TestScene : public CScene {
public:
    // Loading with no file gives an empty scene to add sprites to.
    TestScene() { Load(nullptr); }
    void SetOverlay(CPuzzle* overlay) {
        // The scene owns its overlay, so the previous one is deleted before the new pointer is
        // taken.
        delete m_pPuzzle;
        m_pPuzzle = overlay;
    }
    // With m_nLoad at 1, Render draws the black dimming quad that the fade checks read through
    // BlackQuadAlphas.
    void SetDimLayer() { m_nLoad = 1; }
    void SetPanel() { m_nScroll = 1; }
    // snprintf cuts the spec to the field's size and always terminates it.
    void SetSpec(const char* spec) { std::snprintf(m_szPuzzleSpec, sizeof m_szPuzzleSpec, "%s", spec); }
};

// A scene of the test's own as the current one, under the interface layer, which draws the dimming.
class SceneFrameTest : public ::testing::Test {
protected:
    SceneFrameTest() {
        // The scene is current so its Update and Render take the full path; the destructor clears
        // the global again.
        g_pCurrentScene = &scene;
        world.StartInterface();
    }
    ~SceneFrameTest() override { g_pCurrentScene = nullptr; }

    // What the frame drew, in order: texture names, and "mid", "render" and "top" for the overlay's layers.
    std::vector<std::string> DrawOrder() const {
        std::vector<std::string> order;
        // Texture draws give their names and fills their layer marker. Any other fill is the
        // dimming quad, named "black".
        for (const DrawCall& call : world.device.calls) {
            if (call.kind == DrawCall::Texture)
                order.push_back(call.texture);
            else if (call.kind == DrawCall::Fill)
                order.push_back(call.argb == kMidLayer      ? "mid"
                                : call.argb == kRenderLayer ? "render"
                                : call.argb == kTopLayer    ? "top"
                                                            : "black");
        }
        return order;
    }
    // Returns the first texture draw with that name, or null.
    const DrawCall* DrawOf(const std::string& name) const {
        for (const DrawCall& call : world.device.calls)
            if (call.kind == DrawCall::Texture && call.texture == name)
                return &call;
        return nullptr;
    }
    // Returns a position in the device's calls for ClipAt to read the clip in force for that draw,
    // or size_t(-1) when nothing matches.
    size_t IndexOf(const std::string& name) const {
        for (size_t i = 0; i < world.device.calls.size(); ++i)
            if (world.device.calls[i].texture == name)
                return i;
        return size_t(-1);
    }

    SceneTestWorld world;
    TestScene scene;
};

// The sprite at depth 100 draws first, then the mid layer, then the 5000 sprite, then the overlay
// and its top layer, then the 60000 sprite. The hidden sprite is never drawn.
TEST_F(SceneFrameTest, DepthBandsAroundTheOverlayLayers) {
    scene.SetOverlay(new LayeredOverlay());
    world.AddSprite(scene, "front", 0, 0, 60000);
    world.AddSprite(scene, "middle", 0, 0, 5000);
    world.AddSprite(scene, "art", 0, 0, 100);
    world.AddSprite(scene, "hidden", 0, 0, 200)->m_bVisible = 0;
    scene.Render();
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"art", "mid", "middle", "render", "top", "front"}));
}

// With nothing in the middle or upper bands, the mid layer is still drawn exactly once, after
// everything up to depth 3999.
TEST_F(SceneFrameTest, MiddleLayerStillDrawnOnceWithoutUpperObjects) {
    scene.SetOverlay(new LayeredOverlay());
    world.AddSprite(scene, "art", 0, 0, 100);
    world.AddSprite(scene, "more art", 0, 0, 3999);
    scene.Render();
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"art", "more art", "mid", "render", "top"}));
}

// Depth 50000 belongs to the top band, so mid is followed directly by render and top, and the
// sprite comes last.
TEST_F(SceneFrameTest, MiddleLayerBeforeTheTopBandWhenNothingBetween) {
    scene.SetOverlay(new LayeredOverlay());
    world.AddSprite(scene, "art", 0, 0, 100);
    world.AddSprite(scene, "over", 0, 0, 50000);
    scene.Render();
    EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"art", "mid", "render", "top", "over"}));
}

// A sprite named _border marks a close-up, and the art below it is clipped 25 pixels inside the
// border: 300+25=325, 100+25=125, 300+700-25=975, 100+500-25=575. The 4000 sprite draws under the
// full 1366 by 768 screen clip, and the view layer is back to the screen afterwards.
TEST_F(SceneFrameTest, CloseUpClipsItsArtInsideTheBorder) {
    world.AddSprite(scene, "_border", 300, 100, 3000, 700, 500);
    world.AddSprite(scene, "art", 0, 0, 100);
    world.AddSprite(scene, "above", 0, 0, 4000);
    scene.Render();
    const RECT artClip = world.device.ClipAt(IndexOf("art"));
    EXPECT_EQ(artClip.left, 325);
    EXPECT_EQ(artClip.top, 125);
    EXPECT_EQ(artClip.right, 975);
    EXPECT_EQ(artClip.bottom, 575);
    const RECT aboveClip = world.device.ClipAt(IndexOf("above"));
    EXPECT_EQ(aboveClip.left, 0);
    EXPECT_EQ(aboveClip.right, 1366);
    EXPECT_EQ(aboveClip.bottom, 768);
    EXPECT_EQ(g_CurrentViewLayer, VIEW_LAYER_SCREEN);
}

// The overlay draws its middle layer in the close-up's layer, the rest in the scene layer; the dialogue box
// (here in text mode, over its dark band) comes between the overlay and its top layer.
TEST_F(SceneFrameTest, LayersPushedWhileDrawing) {
    std::vector<int> layers;
    struct LayerSpy : CPuzzle {
        std::vector<int>* seen;
        void RenderMidLayer() override { Seen(kMidLayer); }
        void Render() override { Seen(kRenderLayer); }
        void RenderTop() override { Seen(kTopLayer); }
        void Seen(uint32_t mark) {
            seen->push_back(g_CurrentViewLayer);
            LayeredOverlay::Mark(mark);
        }
    };
    auto* spy = new LayerSpy();
    spy->seen = &layers;
    scene.SetOverlay(spy);
    world.AddSprite(scene, "_border", 300, 100, 3000, 700, 500);
    auto line = std::make_unique<DialogueLine>();
    std::strcpy(line->conversationId, "note");
    line->text = "Locked.";
    world.LoadNode().m_dialogue.push_back(std::move(line));
    // The box is started and advanced by a second, so it is on screen when the scene renders.
    CDialogue box(false);
    ASSERT_TRUE(box.Start("note", false, 0));
    box.Update(1.0f);
    // The stack depth before drawing; every layer Render pushes must be popped again.
    const size_t depth = g_ViewLayerStack.size();
    scene.Render();
    // The mid layer is drawn inside the close-up layer, and render and top inside the scene layer.
    // The dialogue's dark band falls between render and top.
    EXPECT_EQ(layers, (std::vector<int>{VIEW_LAYER_CLOSEUP, VIEW_LAYER_SCENE, VIEW_LAYER_SCENE}));
    const std::vector<std::string> order = DrawOrder();
    std::vector<std::string> marks;
    std::copy_if(order.begin(), order.end(), std::back_inserter(marks), [](const std::string& name) {
        return name == "mid" || name == "render" || name == "top" || name == "black";
    });
    EXPECT_EQ(marks, (std::vector<std::string>{"mid", "render", "black", "top"}));
    EXPECT_EQ(g_ViewLayerStack.size(), depth);
}

// A close-up fading in: 100/750 s at 750 a second gives alpha 100. Every sprite draws at that
// alpha whatever its own, and the dim quad gets 100*160/256 = 62. The sprites' stored alphas are
// left unchanged.
TEST_F(SceneFrameTest, CloseUpFadingInDrawsAtTheFadeAlpha) {
    scene.SetDepth(1);
    scene.SetDimLayer();
    CObjSprite* art = world.AddSprite(scene, "art", 0, 0, 100);
    CObjSprite* low = world.AddSprite(scene, "low", 0, 0, 60000);
    CObjSprite* high = world.AddSprite(scene, "high", 0, 0, 60000);
    art->m_nAlpha = 255;
    low->m_nAlpha = 40;
    high->m_nAlpha = 200;
    scene.Enter(true, false);
    scene.Update(100.0f / 750.0f);
    ASSERT_TRUE(scene.IsFadingIn());
    ASSERT_EQ(scene.GetAlpha(), 100);
    scene.Render();
    EXPECT_EQ(world.BlackQuadAlphas(), std::vector<int>{62});
    for (const char* name : {"art", "low", "high"}) {
        ASSERT_NE(DrawOf(name), nullptr) << name;
        EXPECT_EQ(DrawOf(name)->Alpha(), 100) << name;
    }
    EXPECT_EQ(art->m_nAlpha, 255);
    EXPECT_EQ(low->m_nAlpha, 40);
    EXPECT_EQ(high->m_nAlpha, 200);
}

// At depth 0 the fade leaves the sprites drawing at their own 40 and 200. Only the dim quad
// follows it: 0.1 s gives 75, and 75*160/256 = 46.
TEST_F(SceneFrameTest, BottomSceneIsNotFadedAndKeepsItsAlphas) {
    CObjSprite* low = world.AddSprite(scene, "low", 0, 0, 60000);
    CObjSprite* high = world.AddSprite(scene, "high", 0, 0, 60000);
    low->m_nAlpha = 40;
    high->m_nAlpha = 200;
    scene.SetDimLayer();
    scene.Enter(true, false);
    scene.Update(0.1f);
    scene.Render();
    EXPECT_EQ(DrawOf("low")->Alpha(), 40);
    EXPECT_EQ(DrawOf("high")->Alpha(), 200);
    EXPECT_EQ(world.BlackQuadAlphas(), std::vector<int>{int(75 * 160 / 256)});
}

// The shake offset is added for the draw only, never written into positions. The 50000 sprite in
// the top band draws where it stands.
TEST_F(SceneFrameTest, ShakeMovesTheArtForTheDrawOnly) {
    CObjSprite* art = world.AddSprite(scene, "art", 10, 20, 100);
    CObjSprite* over = world.AddSprite(scene, "over", 30, 40, 50000);
    scene.StartShake(1.0f, 10.0f);
    const float dx = scene.GetShakeOffsetX(), dy = scene.GetShakeOffsetY();
    // A zero offset would let the position checks below pass without proving anything.
    ASSERT_TRUE(dx != 0 || dy != 0);
    scene.Render();
    EXPECT_FLOAT_EQ(DrawOf("art")->X(), 10 + dx);
    EXPECT_FLOAT_EQ(DrawOf("art")->Y(), 20 + dy);
    EXPECT_FLOAT_EQ(DrawOf("over")->X(), 30); // the top band does not shake
    EXPECT_FLOAT_EQ(DrawOf("over")->Y(), 40);
    EXPECT_FLOAT_EQ(art->m_vPos.x, 10);
    EXPECT_FLOAT_EQ(art->m_vPos.y, 20);
    EXPECT_FLOAT_EQ(over->m_vPos.x, 30);
}

// Amplitude 10 over 1 s, stepped every 0.05 s. It falls 0.15 a step, which is 3 a second, reaching
// 7.15 after 19 steps, and the offset never exceeds it. Five more steps pass the second: the shake
// stops, reports "shake" once and leaves both offsets at 0.
TEST_F(SceneFrameTest, ShakeShrinksAndEndsWithOneReport) {
    scene.StartShake(1.0f, 10.0f);
    float expected = 10.0f;
    for (int step = 0; step < 19; ++step) {
        scene.Update(0.05f);
        if (expected > 1.0f)
            expected -= 0.15f;
        ASSERT_NEAR(scene.GetShakeAmplitude(), expected, 1e-4f) << step;
        ASSERT_LE(std::abs(scene.GetShakeOffsetX()), expected + 1e-4f);
    }
    for (int step = 0; step < 5; ++step)
        scene.Update(0.05f);
    EXPECT_FALSE(scene.IsShaking());
    EXPECT_EQ(world.Reports("shake"), 1);
    EXPECT_EQ(scene.GetShakeOffsetX(), 0);
    EXPECT_EQ(scene.GetShakeOffsetY(), 0);
}

// The close fade lasts 0.4 s at 750 a second. The first 0.2 s moves the art, the update that ends
// the fade leaves it in place, and one "scene" report is sent while the scene still counts as
// closing.
TEST_F(SceneFrameTest, FadingOutSceneStopsUpdatingInItsLastFrame) {
    CObjSprite* art = world.AddSprite(scene, "art", 0, 0, 100);
    art->MoveTo(nullptr, 100, 0, 1.0f, false, 0);
    scene.Close(true, true);
    scene.Update(0.2f);
    const float x = art->m_vPos.x;
    EXPECT_GT(x, 0);
    scene.Update(0.2f); // the fade ends here
    EXPECT_TRUE(scene.IsClosing());
    EXPECT_FLOAT_EQ(art->m_vPos.x, x);
    EXPECT_EQ(world.Reports("scene"), 1);
}

// A scene that is not current does not run its objects' moves, so after half a second the art is
// still at x 0.
TEST_F(SceneFrameTest, SceneBelowTheCurrentOneUpdatesOnlyItsFades) {
    CObjSprite* art = world.AddSprite(scene, "art", 0, 0, 100);
    art->MoveTo(nullptr, 100, 0, 1.0f, false, 0);
    TestScene other;
    g_pCurrentScene = &other;
    scene.Update(0.5f);
    EXPECT_FLOAT_EQ(art->m_vPos.x, 0);
}

// The 1 s timer falls due while the waitfor command runs, so it is put back a full period. Nothing
// starts after the next 0.5 s, it fires after the full second, and timeLeft is back at 1.
TEST_F(SceneFrameTest, TimerDueWhileBusyWaitsForTheNextPeriod) {
    scene.AddTimer("interval 1 0", "say tick");
    world.loop.RunScript("waitfor movieobj", nullptr);
    world.Pump();
    scene.Update(1.0f); // due, but a command runs
    world.loop.EventDone("waitfor", nullptr);
    world.Pump();
    scene.Update(0.5f);
    world.Pump();
    EXPECT_TRUE(world.Started().empty());
    scene.Update(0.5f);
    world.Pump();
    EXPECT_EQ(world.Started(), std::vector<std::string>{"say tick"});
    EXPECT_FLOAT_EQ(scene.GetTimers()[0].timeLeft, 1.0f);
}

// The timer does not count during the 0.4 s fade-in (0.3 + 0.1 s at 750 a second reaches 255).
// Only the 0.2 s update after the fade makes it due.
TEST_F(SceneFrameTest, NoTimersWhileFading) {
    scene.AddTimer("interval 0.2 0", "say tick"); // first due within 0.2 s
    scene.Enter(true, false);
    scene.Update(0.3f); // still fading in
    world.Pump();
    EXPECT_TRUE(world.Started().empty());
    scene.Update(0.1f); // the fade ends
    scene.Update(0.2f);
    world.Pump();
    EXPECT_EQ(world.Started(), std::vector<std::string>{"say tick"});
}

// A movie that is not on disk ends at its first update.
TEST_F(SceneFrameTest, MovieEndReportsOnceAndNeedsNoInterpreter) {
    // The missing movie ends at its first update, and three updates give a single "movie" report
    // and set the manager's NeedsMusicRestart. With g_pEventLoop null, Update still runs for the
    // second movie and the count stays at 1; the pointer is restored before the check.
    CSceneManager manager;
    scene.PlayMovie("intro");
    ASSERT_NE(scene.GetMovie(), nullptr);
    scene.Update(0.1f);
    scene.Update(0.1f);
    scene.Update(0.1f);
    EXPECT_EQ(world.Reports("movie"), 1);
    EXPECT_TRUE(manager.NeedsMusicRestart());
    scene.PlayMovie("outro");
    CEventLoop* main = g_pEventLoop;
    g_pEventLoop = nullptr;
    scene.Update(0.1f);
    g_pEventLoop = main;
    EXPECT_EQ(world.Reports("movie"), 1);
}

// The idle glint and its candidates.
class SceneGlintTest : public SceneFrameTest {
protected:
    // A candidate is visible, has a 10 by 10 hit area at x, a default action and cursor 1. Its
    // glint centre is therefore (x+5, 5).
    CObjSprite* Candidate(const char* name, int x) {
        CObjSprite* object = world.AddSprite(scene, name, 0, 0, 100);
        object->m_rcHit = RECT{x, 0, x + 10, 10};
        object->m_defaultAction = "say hi";
        object->m_nDefaultCursor = 1;
        return object;
    }
    // The glints shown so far, as x * 1000 + y of their screen centres.
    std::vector<int> Glints() {
        std::vector<int> points;
        // Emitters are placed relative to the screen centre (683, 384) with y pointing up. They
        // are converted back to screen pixels here.
        for (CBaseEmitter* glint : scene.GetEmitters().Emitters())
            points.push_back(int(std::lround(glint->m_vPosition.x + 683)) * 1000 +
                             int(std::lround(384 - glint->m_vPosition.y)));
        return points;
    }
};

// The random seed picks the first candidate. After that the glints go round the three in order and
// wrap, so glint i lands on candidate (first+i) mod 3.
TEST_F(SceneGlintTest, CandidatesTakeTurnsAndTheIndexWraps) {
    SeedRandom(7);
    Candidate("a", 0);
    Candidate("b", 100);
    CObjSprite* c = Candidate("c", 200);
    for (int i = 0; i < 4; ++i)
        scene.ShowIdleGlint();
    ASSERT_EQ(Glints().size(), 4u);
    const int first = Glints()[0] / 1000 / 100;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Glints()[i], ((first + i) % 3 * 100 + 5) * 1000 + 5);
    // With the index on the last of three and one candidate gone, the next goes to the first.
    while (scene.GetGlintIndex() != 2)
        scene.ShowIdleGlint();
    // Hiding c leaves two candidates, so index 2 is past the end and the glint wraps to a at (5,
    // 5).
    c->m_bVisible = 0;
    scene.ShowIdleGlint();
    EXPECT_EQ(Glints().back(), 5 * 1000 + 5);
}

// With one candidate, a 4 s update shows a glint and leaves the timer at 6 s.
TEST_F(SceneGlintTest, SingleCandidateWaitsLonger) {
    Candidate("a", 0);
    scene.Update(4.0f);
    EXPECT_EQ(Glints().size(), 1u);
    EXPECT_FLOAT_EQ(scene.GetGlintTimer(), 6.0f);
}

// Each candidate fails one rule: hidden, empty hit area, no default action, a cursor other than 1,
// or a hot spot that cannot be picked. None of them gets a glint.
TEST_F(SceneGlintTest, WhatIsNoCandidate) {
    Candidate("hidden", 0)->m_bVisible = 0;
    Candidate("no area", 0)->m_rcHit = RECT{};
    Candidate("no action", 0)->m_defaultAction.reset();
    Candidate("other cursor", 0)->m_nDefaultCursor = 3;
    CObjSprite* spot = Candidate("spot", 0);
    spot->m_nTag = ObjTag::HotSpot;
    spot->m_bNotPickable = 1;
    scene.ShowIdleGlint();
    EXPECT_TRUE(Glints().empty());
}

// The puz_clock spec suppresses the glint while puz_frog_1 allows it. A running script also
// suppresses it.
TEST_F(SceneGlintTest, OnlyInCasualPlayAndWithoutAnOverlay) {
    Candidate("a", 0);
    scene.SetSpec("puz_clock");
    scene.ShowIdleGlint();
    EXPECT_TRUE(Glints().empty());
    scene.SetSpec("puz_frog_1");
    scene.ShowIdleGlint();
    EXPECT_EQ(Glints().size(), 1u);
    world.loop.RunScript("wait 5", nullptr); // a script runs: the input gate is closed
    world.Pump();
    scene.ShowIdleGlint();
    EXPECT_EQ(Glints().size(), 1u);
}

// Hints.
class SceneHintTest : public SceneFrameTest {
protected:
    // The inventory model holds a key; the hint highlights it and empties the hint meter.
    SceneHintTest() {
        // The particle texture the hint ring draws with.
        world.textures.Add("scenes\\effects\\particles\\magic02.tga", 16, 16);
        auto* key = new InventoryItem();
        std::strcpy(key->name, "key");
        key->state = 1;
        bar.AddNodeItem(key);
    }
    // Empty string when nothing is highlighted.
    std::string Highlight() const { return bar.GetHighlightedItem() ? bar.GetHighlightedItem()->name : ""; }
    // The hint ring's screen centre, radius and particle count.
    std::vector<int> Ring() {
        // Same centre-relative, y-up conversion to screen pixels as for the glints.
        const CCircleEmitter* ring = scene.GetHintSparkle();
        if (!ring)
            return {};
        return {int(std::lround(ring->m_vPosition.x + 683)), int(std::lround(384 - ring->m_vPosition.y)),
                int(ring->m_fRadius), ring->GetLiveCount()};
    }
    int SwitchedOff() {
        int count = 0;
        for (CBaseEmitter* emitter : scene.GetEmitters().Emitters())
            count += emitter->m_bActive ? 0 : 1;
        return count;
    }
    CInventory bar;
};

// Ring centres come from the hit rect (tall 130,200; small 10,10) and from the picture's position
// and size (40+15, 60+25). For the shape they come from its points' bounding box, which wins over
// the hit rect (10..90 and 10..50 give 50,30). Each new hint switches the previous ring off, so
// three of the four are inactive.
TEST_F(SceneHintTest, RingFitsTheTarget) {
    CObjSprite* tall = world.AddSprite(scene, "tall", 0, 0, 100);
    tall->m_rcHit = RECT{100, 50, 160, 350};
    CObjSprite* small = world.AddSprite(scene, "small", 0, 0, 100);
    small->m_rcHit = RECT{0, 0, 20, 20};
    CObjSprite* picture = world.AddSprite(scene, "picture", 40, 60, 100, 30, 50);
    CObjSprite* shape = world.AddSprite(scene, "shape", 0, 0, 100);
    shape->m_rcHit = RECT{0, 0, 500, 500};
    shape->m_points = {POINT{10, 10}, POINT{90, 10}, POINT{90, 50}};
    std::vector<std::vector<int>> rings;
    for (CObjSprite* target : {tall, small, picture, shape}) {
        scene.ShowHint(target, "");
        rings.push_back(Ring());
    }
    EXPECT_EQ(rings, (std::vector<std::vector<int>>{
                         {130, 200, 100, 33}, {10, 10, 35, 12}, {55, 85, 50, 16}, {50, 30, 40, 13}}));
    EXPECT_EQ(SwitchedOff(), 3);
}

// The 50 by 20 glow is centred on the target's 130,250, scaled to 125 wide, drawn in blend mode 1,
// and the key is highlighted. At 10.5 s it still draws. By 11 s the glow, the sparkle and the
// highlight are all cleared.
TEST_F(SceneHintTest, GlowForAnItemShrinksAwayAndClears) {
    world.textures.Add("scenes\\node0\\items\\key_glow.png", 50, 20);
    CObjSprite* target = world.AddSprite(scene, "target", 0, 0, 100);
    target->m_rcHit = RECT{100, 100, 160, 400};
    scene.ShowHint(target, "key");
    CObjSprite* glow = scene.GetHintGlow();
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(Highlight(), "key");
    EXPECT_EQ(glow->m_nBlendMode, 1);
    EXPECT_FLOAT_EQ(glow->m_vPos.x, 130 - 25);
    EXPECT_FLOAT_EQ(glow->m_vPos.y, 250 - 10);
    EXPECT_FLOAT_EQ(glow->m_vScale[0].x, 125.0f / 50.0f);

    scene.Update(10.5f);
    scene.Render();
    ASSERT_NE(DrawOf("scenes\\node0\\items\\key_glow.png"), nullptr);
    EXPECT_FLOAT_EQ(glow->m_vScale[0].x, 125.0f / 50.0f); // shrunk for the draw only
    scene.Update(0.5f);
    EXPECT_EQ(scene.GetHintGlow(), nullptr);
    EXPECT_EQ(scene.GetHintSparkle(), nullptr);
    EXPECT_EQ(Highlight(), "");
}

// A 400-character item name finds no picture, so the glow keeps scale 1. The hint still lasts 11 s
// and renders.
TEST_F(SceneHintTest, MissingGlowPictureIsNotScaled) {
    CObjSprite* target = world.AddSprite(scene, "target", 0, 0, 100);
    target->m_rcHit = RECT{0, 0, 20, 20};
    scene.ShowHint(target, std::string(400, 'k').c_str());
    ASSERT_NE(scene.GetHintGlow(), nullptr);
    EXPECT_FLOAT_EQ(scene.GetHintGlow()->m_vScale[0].x, 1.0f);
    EXPECT_FLOAT_EQ(scene.GetHintTimer(), 11.0f);
    scene.Render();
}

// The first true hint runs and empties the meter. A scene with no hints starts conv gen_nothing
// and keeps the charge. A hidden-object overlay starts hint hog and empties the meter, but only
// once its scene is current.
TEST_F(SceneHintTest, UseHintRunsTheFirstHintOrAFallback) {
    struct Hog : CPuzzle {
        Hog() { m_bHiddenObjectGame = 1; }
    };
    std::vector<float> charges; // the meter after each use, filled before it
    scene.AddHint("!1", "say wrong");
    scene.AddHint("1", "say right");
    bar.m_fHintCharge = 90;
    scene.UseHint();
    charges.push_back(bar.m_fHintCharge);
    world.Pump();
    TestScene plain;
    g_pCurrentScene = &plain;
    bar.m_fHintCharge = 90;
    plain.UseHint();
    charges.push_back(bar.m_fHintCharge);
    world.Pump();
    TestScene hog;
    hog.SetOverlay(new Hog());
    bar.m_fHintCharge = 90;
    hog.UseHint(); // not the current scene
    charges.push_back(bar.m_fHintCharge);
    g_pCurrentScene = &hog;
    hog.UseHint();
    charges.push_back(bar.m_fHintCharge);
    world.Pump();
    EXPECT_EQ(world.Started(), (std::vector<std::string>{"say right", "conv gen_nothing", "hint hog"}));
    EXPECT_EQ(charges, (std::vector<float>{0, 90, 90, 0}));
}

// A 1004-character script comes back whole through a 1024-byte buffer. With no hints the buffer is
// emptied and false returned.
TEST_F(SceneHintTest, HintScriptsKeepTheirLength) {
    const std::string script = "say " + std::string(1000, 'h');
    scene.AddHint("1", script.c_str());
    char out[1024];
    ASSERT_TRUE(scene.GetHintScript(out, sizeof out));
    EXPECT_EQ(std::string(out), script);
    TestScene none;
    EXPECT_FALSE(none.GetHintScript(out, sizeof out));
    EXPECT_STREQ(out, "");
}

} // namespace
