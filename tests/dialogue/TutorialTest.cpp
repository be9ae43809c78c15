/*
 * Tests the tutorial tip through DialogueWorld. A test adds pages to the node, calls Start, then
 * shows a tip either from a script ("tutorial <key>", optionally with "force") or by calling Show
 * directly, and drives it with Step, Run, Click and MoveMouse. Checks read the tip's page, alpha
 * and rectangles, what Render sends to the recording device, the effects channel, the interpreter
 * marks and the saved profile. Parameterised suites cover where a bar is placed by its row's x and
 * y rules and where each arrow direction is drawn.
 */
#include "DialogueWorld.h"

#include "core/InventoryItem.h"
#include "game/AppInventory.h"
#include "ui/Inventory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

const std::string kBar = "interface\\uibar_tutorial.png";
const std::string kSkip = "interface\\uibar_tutorial_skip_under.png";
const std::string kSkipHover = "interface\\uibar_tutorial_skip.png";

// Compares all four edges, since the tests check rectangles exactly.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Arrow(int d) {
    return "interface\\uibar_tutorial_arrow" + std::to_string(d) + ".png";
}

// Pages at (100, 100) have their text in (150, 146, 650, 246) and their skip button in (350, 240, 450, 270).
constexpr short kOnText = 300, kOnTextY = 200;
// These points lie inside the text rectangle and inside the skip button of a page at (100, 100).
constexpr short kOnSkip = 400, kOnSkipY = 250;

TEST(Tutorial, ATipFadesInStepsThroughItsPagesAndReportsOnlyOnceFadedOut) {
    DialogueWorld world;
    world.Start();
    world.AddPage("intro", 100, 100, "Page one");
    // Keys match regardless of case, and pages of one key need not be adjacent: "INTRO" is the
    // second page of "intro", and the "other" row between is passed over.
    world.AddPage("INTRO", 100, 300, "Page two");
    world.AddPage("other", 0, 0, "Not this tip");
    world.AddPage("intro", 200, 100, "Page three");
    world.Begin("tutorial intro, mark after");

    CTutorial& tip = *world.tutorial;
    ASSERT_TRUE(tip.IsActive());
    EXPECT_EQ(world.EffectSounds(), std::vector<std::string>{"sounds\\tutorial.ogg"});
    // CState::GetProfilePath(0) points under the world's temporary data home, so it only exists
    // once this run has saved.
    EXPECT_FALSE(std::filesystem::exists(CState::GetProfilePath(0)))
        << "the tip's save waits for the end of the script that shows it";
    EXPECT_TRUE(SameRect(tip.GetTextRect(), RECT{150, 146, 650, 246}));
    EXPECT_TRUE(SameRect(tip.GetSkipRect(), RECT{350, 240, 450, 270}));
    EXPECT_FALSE(world.loop.IsWaitingForUser()) << "no input passes before the last page";

    world.Step(0.25f);
    // One quarter-second frame brings the fade to 187.5, and Render then draws the bar, the skip
    // button and the text at 187.
    EXPECT_FLOAT_EQ(tip.GetAlpha(), 187.5f);
    world.Click(kOnText, kOnTextY);
    EXPECT_EQ(tip.GetPage(), 0) << "a click while the first page fades in is ignored";
    world.device.Clear();
    tip.Render();
    EXPECT_EQ(world.DrawnAlpha(kBar), 187);
    EXPECT_EQ(world.DrawnAlpha(kSkip), 187);
    EXPECT_EQ(world.TutorialTexts(), std::vector<std::string>{"Page one@187"});
    ASSERT_EQ(tip.GetTextQueue().Items().size(), 1u);
    EXPECT_EQ(tip.GetTextQueue().Items()[0]->font, 2);
    EXPECT_EQ(tip.GetTextQueue().Items()[0]->colour, 0xffc3a464u);
    EXPECT_EQ(tip.GetTextQueue().Items()[0]->format, 0);

    world.Step(0.25f);
    EXPECT_FLOAT_EQ(tip.GetAlpha(), 255.0f);
    world.Click(kOnText, kOnTextY);
    EXPECT_EQ(tip.GetPage(), 1) << "later pages show at full alpha at once";
    EXPECT_EQ(tip.GetCurrentPage()->text, "Page two");
    EXPECT_TRUE(SameRect(tip.GetTextRect(), RECT{150, 346, 650, 446}));
    // The second page sits at (100, 300), so its text rectangle is 200 lower and this click at y
    // 400 falls inside it.
    world.Click(kOnText, 400);
    ASSERT_EQ(tip.GetPage(), 2);
    EXPECT_EQ(tip.GetCurrentPage()->text, "Page three");
    world.Click(kOnText, kOnTextY);
    // Page -1 means the tip is closing; it stays active until the fade-out ends two frames later.
    EXPECT_EQ(tip.GetPage(), -1);
    world.Click(kOnText, kOnTextY);
    EXPECT_EQ(tip.GetPage(), -1) << "a second click before the next frame does not open the tip again";

    world.Step(0.25f);
    EXPECT_TRUE(tip.IsActive());
    EXPECT_TRUE(world.Marks().empty()) << "the tutorial command waits for the fade-out";
    world.Step(0.25f);
    EXPECT_FALSE(tip.IsActive());
    // The "mark" after the tutorial command only runs once the tip has faded out, and the script's
    // end is what writes the profile.
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"mark after"});
    EXPECT_TRUE(std::filesystem::exists(CState::GetProfilePath(0)));
}

TEST(Tutorial, TheSkipButtonTurnsTipsOffForTheProfileAndOnlyForcedTipsShowThenWithoutAButton) {
    DialogueWorld world;
    world.Start();
    world.AddPage("intro", 100, 100, "Page one");
    world.AddPage("intro", 100, 100, "Page two");
    world.AddPage("other", 100, 100, "Forced one");
    world.AddPage("other", 100, 100, "Forced two");
    world.Begin("tutorial intro");
    world.Run(0.5f);
    // Hovering over the button swaps its under picture for the highlighted one, so only kSkipHover
    // is drawn.
    world.MoveMouse(kOnSkip, kOnSkipY);
    world.device.Clear();
    world.tutorial->Render();
    EXPECT_EQ(world.DrawnAlpha(kSkipHover), 255);
    EXPECT_FALSE(world.DrawnAlpha(kSkip));

    world.Click(kOnSkip, kOnSkipY);
    EXPECT_EQ(world.tutorial->GetPage(), -1) << "the skip closes the tip, its second page unseen";
    EXPECT_TRUE(world.state.IsTutorialOff());
    world.Run(0.5f);
    EXPECT_FALSE(world.loop.IsBusy());
    // The script's end saved the profile with tips off.
    world.state.SetTutorialOff(false);
    ASSERT_EQ(world.state.LoadProfile(), 0);
    EXPECT_TRUE(world.state.IsTutorialOff());

    // With tips off, an unforced tip does not show and its command finishes at once.
    world.Begin("tutorial other");
    EXPECT_FALSE(world.tutorial->IsActive());
    EXPECT_FALSE(world.loop.IsBusy());

    // "force" shows the tip anyway but without a skip button, so a click in the button's place
    // just turns the page.
    world.Begin("tutorial other force");
    ASSERT_TRUE(world.tutorial->IsActive());
    world.Run(0.5f);
    world.device.Clear();
    world.tutorial->Render();
    EXPECT_FALSE(world.DrawnAlpha(kSkip));
    EXPECT_FALSE(world.DrawnAlpha(kSkipHover));
    world.Click(kOnSkip, kOnSkipY);
    EXPECT_EQ(world.tutorial->GetPage(), 1) << "on a locked tip the button's place is an ordinary click";
}

TEST(Tutorial, APageWithATargetAdvancesOnlyOnAClickInsideIt) {
    DialogueWorld world;
    world.Start();
    TutorialEntry& first = world.AddPage("door", 100, 100, "Click the door");
    // hasTarget is set along with target so that the rectangle counts.
    first.target = RECT{700, 400, 800, 500};
    first.hasTarget = true;
    world.AddPage("door", 100, 100, "Well done");
    world.Begin("tutorial door");
    world.Run(0.5f);
    // (900, 450) is right of the target's 800 edge, so the page stays; (750, 450) is inside the
    // target and turns it.
    world.Click(900, 450);
    EXPECT_EQ(world.tutorial->GetPage(), 0);
    world.Click(750, 450);
    EXPECT_EQ(world.tutorial->GetPage(), 1);
}

struct InputCase {
    short x, y;
    bool allowed;
};

// On the last page the game takes the player's input inside the target, but never near the text
// (text (150, 146, 650, 246) grown by 25 and 20: (125, 126, 675, 266)) or on the skip button.
TEST(Tutorial, OnTheLastPageInputPassesOnlyInsideTheTargetAndAwayFromTheText) {
    DialogueWorld world;
    world.Start();
    TutorialEntry& page = world.AddPage("door", 100, 100, "Click anywhere on the left");
    page.target = RECT{0, 0, 1000, 768};
    page.hasTarget = true;
    world.Begin("tutorial door");
    // The mouse is already inside the target while the tip fades in, yet input only passes once
    // the second frame reaches full alpha.
    world.MoveMouse(900, 600);
    world.Step(0.25f);
    EXPECT_FALSE(world.loop.IsWaitingForUser()) << "not while the tip fades in";
    world.Step(0.25f);

    // Right and bottom edges are exclusive. x 124 and 675 lie outside the grown text (125 to 675),
    // and y 125 is above it. (400, 266) is below the text but inside the skip button (350, 240,
    // 450, 270), and (450, 269) is just right of that button. (1100, 600) is past the target's
    // 1000 edge.
    const InputCase cases[] = {
        {900, 600, true}, {1100, 600, false}, {124, 200, true},  {125, 200, false}, {674, 200, false},
        {675, 200, true}, {400, 125, true},   {400, 126, false}, {400, 265, false}, {400, 266, false},
        {349, 268, true}, {449, 269, false},  {450, 269, true},
    };
    for (const InputCase& c : cases) {
        world.MoveMouse(c.x, c.y);
        EXPECT_EQ(world.loop.IsWaitingForUser(), c.allowed) << c.x << "," << c.y;
    }
}

// Asking does not forget the spot: the game asks every frame, and a second click there would pass.
TEST(Tutorial, TheClickThatTurnedToTheLastPageIsNotPassedOnUntilTheMouseMoves) {
    DialogueWorld world;
    world.Start();
    world.AddPage("intro", 100, 100, "Page one");
    world.AddPage("intro", 100, 100, "Page two");
    world.Begin("tutorial intro");
    world.Run(0.5f);
    // This click turns to the last page; its spot is remembered so the same press does not also
    // pass to the game.
    world.Click(900, 600);
    ASSERT_EQ(world.tutorial->GetPage(), 1);
    EXPECT_FALSE(world.loop.IsWaitingForUser()) << "the spot of the click that the tip took";
    world.Run(0.5f);
    EXPECT_FALSE(world.loop.IsWaitingForUser()) << "asked again and frames later, the mouse still";
    // Moving one pixel away forgets the spot, so coming back to (900, 600) lets input pass.
    world.MoveMouse(901, 600);
    world.Step(0.25f);
    EXPECT_TRUE(world.loop.IsWaitingForUser());
    world.MoveMouse(900, 600);
    world.Step(0.25f);
    EXPECT_TRUE(world.loop.IsWaitingForUser()) << "the spot is forgotten once the mouse has left it";

    world.Click(900, 600);
    EXPECT_EQ(world.tutorial->GetPage(), -1);
    EXPECT_TRUE(world.loop.IsWaitingForUser()) << "a closing tip at full alpha lets input pass";
    // One frame into the fade-out, input no longer passes.
    world.Step(0.25f);
    EXPECT_FALSE(world.loop.IsWaitingForUser());
}

// An inventory that knows where every item is.
class AnsweringInventory : public CInventory {
public:
    // Answers every item with the same screen position (700, 650) and reports success.
    bool GetItemScreenPos(const char*, int16_t* x, int16_t* y) override {
        *x = 700;
        *y = 650;
        return true;
    }
};

struct PlaceCase {
    const char* name;
    int16_t x, y;
    std::function<std::unique_ptr<CInventory>(DialogueWorld&)> inventory;
    // The expected position, given the inventory.
    std::function<POINT(CInventory*)> expected;
    // A rule that could not be resolved stays in the row for the next showing.
    bool writtenBack = true;
};

// The bar art is 500 by 200.
class TutorialPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(TutorialPlacement, RulesAreResolvedOnFirstShowAndWrittenBackIntoTheRow) {
    const PlaceCase& c = GetParam();
    DialogueWorld world;
    world.Start();
    // A case without an inventory factory gets none; a factory may also add pictures and items to
    // the world.
    std::unique_ptr<CInventory> inventory = c.inventory ? c.inventory(world) : nullptr;
    TutorialEntry& page = world.AddPage("lamp", c.x, c.y, "The lamp");
    // Show is called directly with force false, with no script involved.
    ASSERT_TRUE(world.tutorial->Show("lamp", false));
    const POINT expected = c.expected(inventory.get());
    // A rule resolved on first show is written into the row; the unresolvable case keeps the row's
    // own negative values.
    const POINT row = c.writtenBack ? expected : POINT{c.x, c.y};
    EXPECT_EQ(page.x, row.x);
    EXPECT_EQ(page.y, row.y);
    // The text rectangle is offset from the bar's position: (50, 46) to (550, 146), 500 by 100.
    RECT text{50, 46, 550, 146};
    OffsetRect(&text, expected.x, expected.y);
    EXPECT_TRUE(SameRect(world.tutorial->GetTextRect(), text));
    world.Run(0.5f);
    world.device.Clear();
    world.tutorial->Render();
    auto bar = world.LastDraw(kBar);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->X(), expected.x);
    EXPECT_EQ(bar->Y(), expected.y);

    // A second showing must find the already-resolved x and y and keep them.
    ASSERT_TRUE(world.tutorial->Show("lamp", false));
    EXPECT_EQ(page.x, row.x) << "a resolved row is not resolved again";
    EXPECT_EQ(page.y, row.y);
    EXPECT_EQ(world.tutorial->GetTextRect().left, text.left);
}

std::unique_ptr<CInventory> BarAfterATake(DialogueWorld& world) {
    auto bar = std::make_unique<CAppInventory>();
    // The key picture is 256 by 260. The take makes it fly to the bar, whose flight end the
    // expected position reads.
    world.textures.Add("inventory\\key.png", 256, 260);
    auto* key = new InventoryItem();
    std::strcpy(key->name, "key");
    bar->AddNodeItem(key);
    bar->TakeItem("key", nullptr, true, 0, 0, 0);
    return bar;
}

INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialPlacement,
                         ::testing::Values(PlaceCase{"Centred", -1, -1, nullptr,
                                                     [](CInventory*) {
                                                         // x and y of -1 centre the bar; the test fixes the
                                                         // result at (433, 384).
                                                         return POINT{433, 384};
                                                     }},
                                           PlaceCase{"BesideTheLastTakenItem", -2, -2, BarAfterATake,
                                                     [](CInventory* bar) {
                                                         const auto end =
                                                             static_cast<CAppInventory*>(bar)->GetFlightEnd();
                                                         EXPECT_FALSE(end.x == 0 && end.y == 0)
                                                             << "the take flew somewhere";
                                                         // The 500 by 200 bar is centred on the point 128
                                                         // right of and below the flight end, so x loses 250
                                                         // and y loses 100.
                                                         return POINT{end.x + 128 - 250, end.y + 128 - 100};
                                                     }},
                                           PlaceCase{"ByItemTheBarCannotPlace", -3, -3,
                                                     [](DialogueWorld&) -> std::unique_ptr<CInventory> {
                                                         // A plain CAppInventory holding no items cannot
                                                         // place the item, so -3 falls back to the centre and
                                                         // the row keeps -3.
                                                         return std::make_unique<CAppInventory>();
                                                     },
                                                     [](CInventory*) {
                                                         return POINT{433, 384}; // centred
                                                     },
                                                     false},
                                           PlaceCase{"ByItemTheBarPlaces", -3, -3,
                                                     [](DialogueWorld&) -> std::unique_ptr<CInventory> {
                                                         return std::make_unique<AnsweringInventory>();
                                                     },
                                                     [](CInventory*) {
                                                         // The same centring about the answered (700, 650)
                                                         // gives (450, 550).
                                                         return POINT{700 - 250, 650 - 100};
                                                     }},
                                           PlaceCase{"AsGiven", 30, -40, nullptr,
                                                     [](CInventory*) {
                                                         // x 30 with y -40 is not one of the rules and is
                                                         // used as it stands.
                                                         return POINT{30, -40};
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArrowCase {
    int16_t direction;
    POINT at; // for a bar at (100, 100) of 500 by 200 and arrows of 40 by 30
};

class TutorialArrows : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(TutorialArrows, TheArrowSitsOnTheEdgeOrCornerItsDirectionNames) {
    DialogueWorld world;
    world.Start();
    world.AddPage("intro", 100, 100, "Look here", GetParam().direction);
    ASSERT_TRUE(world.tutorial->Show("intro", false));
    // One frame gives the 187 alpha that the arrow must share.
    world.Step(0.25f);
    world.device.Clear();
    world.tutorial->Render();
    for (int d = 0; d < CTutorial::kArrowCount; ++d) {
        auto arrow = world.LastDraw(Arrow(d));
        ASSERT_EQ(bool(arrow), d == GetParam().direction) << d;
        if (!arrow)
            continue;
        EXPECT_EQ(arrow->X(), GetParam().at.x);
        EXPECT_EQ(arrow->Y(), GetParam().at.y);
        EXPECT_EQ(arrow->Alpha(), 187) << "the arrow fades with the tip";
    }
}

// Each arrow sits on the edge or corner it names. Direction 0 at (330, 85) is the bar's top middle
// 350 minus half the arrow's 40, and the top 100 minus half its 30. Directions -1 and 8 draw no
// arrow.
INSTANTIATE_TEST_SUITE_P(Tutorial, TutorialArrows,
                         ::testing::Values(ArrowCase{0, {330, 85}}, ArrowCase{1, {580, 85}},
                                           ArrowCase{2, {600, 185}}, ArrowCase{3, {580, 285}},
                                           ArrowCase{4, {330, 310}}, ArrowCase{5, {80, 285}},
                                           ArrowCase{6, {80, 185}}, ArrowCase{7, {80, 85}}, ArrowCase{-1, {}},
                                           ArrowCase{8, {}}));

TEST(Tutorial, TheArrowThrobsWithTheInterfacesPulseAboutItsMiddle) {
    DialogueWorld world;
    world.Start();
    world.AddPage("intro", 100, 100, "Look below", 4);
    ASSERT_TRUE(world.tutorial->Show("intro", false));
    // Updating only the interface by 0.125 seconds sets its pulse scale to 1.125, which the
    // arrow's transform then carries.
    world.ui->Update(0.125f);
    ASSERT_FLOAT_EQ(world.ui->GetPulseScale(), 1.125f);
    world.device.Clear();
    world.tutorial->Render();
    auto arrow = world.LastDraw(Arrow(4));
    ASSERT_TRUE(arrow);
    EXPECT_FLOAT_EQ(arrow->transform.m11, 1.125f);
    EXPECT_FLOAT_EQ(arrow->transform.m22, 1.125f);
    float x = 0, y = 0;
    // The arrow's middle (20, 15) maps to (350, 325), the middle of its unscaled place, so the
    // scaling leaves the middle fixed.
    arrow->transform.Apply(20, 15, x, y);
    EXPECT_FLOAT_EQ(x, 330 + 20);
    EXPECT_FLOAT_EQ(y, 310 + 15);
}

TEST(Tutorial, TheTipsTipLetsTheInterfaceKeepItsKeysAndAWaitForEndsWithAnyTip) {
    DialogueWorld world;
    world.Start();
    world.AddPage("tips", 100, 100, "Right-click for tips");
    world.AddPage("intro", 100, 100, "Welcome");
    // Key lookup ignores case here too: "TIPS" finds the "tips" row, the one that counts as the
    // tips tip.
    ASSERT_TRUE(world.tutorial->Show("TIPS", false));
    EXPECT_TRUE(world.tutorial->IsShowingTips());
    ASSERT_TRUE(world.tutorial->Show("intro", false)) << "a new tip replaces the one on screen";
    EXPECT_FALSE(world.tutorial->IsShowingTips());
    // Show returns false for a key with no rows.
    EXPECT_FALSE(world.tutorial->Show("nothing", false));
    EXPECT_EQ(world.tutorial->GetCurrentPage()->text, "Welcome") << "an unknown key leaves the tip up";

    // A script that waits for a tip it did not show ends when that tip closes.
    world.Begin("waitfor tutorial, mark done");
    ASSERT_TRUE(world.loop.IsBusy());
    world.Run(0.5f);
    EXPECT_TRUE(world.Marks().empty());
    world.Click(kOnText, kOnTextY);
    world.Run(0.5f);
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"mark done"});
}

TEST(Tutorial, ATipWithALongKeyShowsEveryPage) {
    DialogueWorld world;
    world.Start();
    // A 40-character key, every page of which must still be found.
    const std::string key(40, 'k');
    world.AddPage(key.c_str(), 100, 100, "Page one");
    world.AddPage(key.c_str(), 100, 100, "Page two");
    world.Begin(("tutorial " + key + ", mark after").c_str());
    ASSERT_TRUE(world.tutorial->IsActive());
    world.Run(0.5f);
    world.Click(kOnText, kOnTextY);
    ASSERT_EQ(world.tutorial->GetPage(), 1);
    EXPECT_EQ(world.tutorial->GetCurrentPage()->text, "Page two");
    world.Click(kOnText, kOnTextY);
    world.Run(0.5f);
    EXPECT_EQ(world.Marks(), std::vector<std::string>{"mark after"});
}

TEST(Tutorial, ClearingTheNodeClosesTheTipAndEndsItsCommand) {
    DialogueWorld world;
    world.Start();
    world.AddPage("intro", 100, 100, "Welcome");
    world.Begin("tutorial intro");
    world.Run(0.5f);
    // ClearNode closes the tip and ends the tutorial command at once, with no fade-out; afterwards
    // Render and clicks leave no draw calls.
    world.node.ClearNode();
    EXPECT_FALSE(world.tutorial->IsActive());
    EXPECT_FALSE(world.loop.IsBusy());
    world.device.Clear();
    world.tutorial->Render();
    world.Click(kOnText, kOnTextY);
    world.Run(0.5f);
    EXPECT_TRUE(world.device.calls.empty());
}

} // namespace
