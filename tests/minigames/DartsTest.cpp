/*
 * Tests for the darts puzzle, where five darts thrown into scored sections must bring 101 down to
 * exactly zero. The fixture builds a scene of kSections section sprites carrying "score" and
 * "quad" parameters, four quad markers, five hand darts, the digit images, a minus and a rule.
 * Throws are made by running "action toggle_dart N"; toggling a thrown section takes its dart
 * back. The tests check the remainder, the win, the stacking of hand darts, the saved block, and
 * the tally, which is read from the draw calls of one Render.
 */
#include "GameTestWorld.h"

#include "game/AppPuzzleDarts.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Section i scores kScores[i]; 15 + 13 + 10 + 7 + 2 = 101 (50 + 25 + 15 + 8 + 3), 16 + 13 + 7 + 0 = 101
// (60 + 25 + 15 + 1) with section 17 scoring nothing.
const int kScores[CAppPuzzleDarts::kSections] = {1,  2,  3,  5,  8,  10, 12, 15, 18, 20,
                                                 25, 30, 33, 40, 41, 50, 60, 0,  7,  9};

// Builds image names such as "sect3" or "digit0".
std::string Image(const char* stem, int n) {
    return stem + std::to_string(n);
}

class DartsTest : public ::testing::Test {
protected:
    // By default section i gets quad 1 + i % 4, so sections cycle through quads 1 to 4 (section 15
    // has quad 4, section 16 quad 1); a given vector overrides this index by index.
    CAppPuzzleDarts& Enter(const std::vector<int>& quads = {}) {
        SceneWriter scene;
        scene.Puzz("puz_darts");
        // Registers the image's size before adding the sprite, so layout that depends on image
        // widths sees the sizes.
        auto add = [&](const std::string& image, const std::string& label, int width, int height, float x = 0,
                       float y = 0, const TextPairs& parameters = {}) {
            world.AddImage(image.c_str(), width, height);
            scene.Object(GameTestWorld::Sprite(image.c_str(), label.c_str(), x, y, 100, parameters));
        };
        for (int i = 0; i < CAppPuzzleDarts::kSections; ++i) {
            const int quad = i < int(quads.size()) ? quads[i] : 1 + i % 4;
            // Five sections per row at a 40 pixel pitch: section i sits at (400 + 40 * (i % 5),
            // 200 + 40 * (i / 5)), so section 16 is at (440, 320) and section 3 at (520, 200).
            add(Image("sect", i), std::to_string(i) + "_section", 30, 20, float(400 + 40 * (i % 5)),
                float(200 + 40 * (i / 5)),
                {{"score", std::to_string(kScores[i])}, {"quad", std::to_string(quad)}});
        }
        for (int q = 1; q <= 4; ++q)
            add(Image("quad", q), "dart_quad" + std::to_string(q), 10 + 2 * q, 16);
        for (int d = 1; d <= 5; ++d)
            add(Image("hand", d), "Dart " + std::to_string(d), 10, 60);
        for (int digit = 0; digit <= 9; ++digit)
            add(Image("digit", digit), std::to_string(digit) + "_number", 11 + digit, 20);
        add("minus", "negative_number", 9, 20);
        add("rule", "line", 70, 4);
        world.Enter(scene.Done());
        CAppPuzzleDarts* darts = world.Puzzle<CAppPuzzleDarts>();
        EXPECT_NE(darts, nullptr);
        return *darts;
    }
    void Toggle(int section) { world.Script(("action toggle_dart " + std::to_string(section)).c_str()); }
    CObj* HandDart(int n) { return world.Scene()->FindObjectByLabel(("Dart " + std::to_string(n)).c_str()); }
    // What the tally drew, as "image@x,y".
    std::vector<std::string> Tally(CAppPuzzleDarts& darts) {
        // Clears earlier draws so only this Render's calls are collected.
        world.base.device.Clear();
        darts.Render();
        std::vector<std::string> drawn;
        for (const DrawCall& call : world.base.device.Draws())
            drawn.push_back(call.texture + "@" + std::to_string(int(call.X())) + "," +
                            std::to_string(int(call.Y())));
        return drawn;
    }

    GameTestWorld world;
};

// Sections 15, 10, 7 and 4 score 50 + 25 + 15 + 8, leaving 3, and section 2 scores 3. After the
// win the saved block is all zeros.
TEST_F(DartsTest, FiveDartsLeavingNothingWin) {
    CAppPuzzleDarts& darts = Enter();
    for (int section : {15, 10, 7, 4})
        Toggle(section);
    EXPECT_EQ(darts.GetRemainder(), 101 - 50 - 25 - 15 - 8);
    EXPECT_FALSE(darts.IsSolved());
    Toggle(2);
    EXPECT_EQ(darts.GetRemainder(), 0);
    EXPECT_TRUE(darts.IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_darts"), 1);
    world.Leave();
    EXPECT_EQ(world.Block(GameTestWorld::NumberOf("puz_darts")), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

// After the win the tag is set to 2. Taking the last dart back and throwing it again brings the
// remainder back to 0 and plays the throw sound, but it does not win again.
TEST_F(DartsTest, TakingTheLastDartBackAndThrowingItAgainAfterTheWinWinsNothing) {
    CAppPuzzleDarts& darts = Enter();
    for (int section : {15, 10, 7, 4, 2})
        Toggle(section);
    ASSERT_TRUE(darts.IsSolved());
    world.Run(0.5f);
    // A script of the game's marks the win as seen; a second win would set the tag back to 1.
    world.node.SetNodeTag("puz_darts", 2);
    const int wins = world.Wins();

    Toggle(2);
    Toggle(2);
    EXPECT_EQ(darts.GetRemainder(), 0);
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{"sounds\\throwdart.ogg"}) << "the throw, no win";
    world.Run(0.5f);
    EXPECT_EQ(world.node.GetNodeTag("puz_darts"), 2);
    EXPECT_EQ(world.Wins(), wins);
}

// 60 + 25 + 15 + 1 is 101 with only four darts, so there is no win. Section 1 (2 points)
// overshoots to -2, and section 17 (0 points) wins.
TEST_F(DartsTest, FourDartsAtZeroWinOnlyWithAFifthThatScoresNothing) {
    CAppPuzzleDarts& darts = Enter();
    for (int section : {16, 10, 7, 0})
        Toggle(section);
    EXPECT_EQ(darts.GetRemainder(), 0);
    EXPECT_FALSE(darts.IsSolved());
    Toggle(1);
    EXPECT_EQ(darts.GetRemainder(), -2);
    EXPECT_FALSE(darts.IsSolved());
    Toggle(1);
    Toggle(17);
    EXPECT_TRUE(darts.IsSolved());
}

// Four throws hide darts 5 down to 2 and leave dart 1 in hand. Taking back the second throw
// (section 8) returns dart 2, the last to leave, and removes section 8 from the list while the
// other throws keep their order.
TEST_F(DartsTest, HandDartsLeaveAndComeBackAsAStack) {
    CAppPuzzleDarts& darts = Enter();
    for (int section : {3, 8, 12, 5})
        Toggle(section);
    EXPECT_EQ(darts.GetDartsInHand(), 1);
    for (int n = 2; n <= 5; ++n)
        EXPECT_EQ(HandDart(n)->m_fFadeTarget, 0.0f) << n;
    EXPECT_EQ(world.Sounds().size(), 4u);
    world.Run(0.5f);

    Toggle(8);
    EXPECT_EQ(world.Sounds().size(), 0u) << "taking a dart back is silent";
    EXPECT_EQ(HandDart(2)->m_fFadeTarget, 1.0f) << "the dart that left last comes back";
    EXPECT_EQ(HandDart(3)->m_fFadeTarget, 0.0f);
    EXPECT_EQ(darts.ThrownSections(), (std::vector<int>{3, 12, 5}));
    EXPECT_EQ(darts.GetRemainder(), 101 - 5 - 33 - 10);
}

// Five throws empty the hand, so a sixth is ignored silently; 1 + 2 + 3 + 5 + 8 is 19, leaving 82.
// Section numbers of 20, -1 and one beyond the int32 range are ignored as well.
TEST_F(DartsTest, NoThrowWithAnEmptyHand) {
    CAppPuzzleDarts& darts = Enter();
    for (int section : {0, 1, 2, 3, 4})
        Toggle(section);
    world.Run(0.5f);
    Toggle(9);
    EXPECT_EQ(darts.ThrownSections(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(darts.GetRemainder(), 101 - 1 - 2 - 3 - 5 - 8);
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{});
    for (const char* line :
         {"action toggle_dart 20", "action toggle_dart -1", "action toggle_dart 4000000000"})
        world.Script(line);
    EXPECT_EQ(darts.GetDartsInHand(), 0);
}

TEST_F(DartsTest, TheTallyListsEachThrowAndARemainderBelowZeroTakesTheMinus) {
    CAppPuzzleDarts& darts = Enter();
    // 101 is 1 0 1 laid from the right edge: 1 is 12 wide, 0 is 11.
    EXPECT_EQ(Tally(darts), (std::vector<std::string>{"digit1@308,130", "digit0@297,130", "digit1@285,130"}));
    Toggle(16); // 60 into a quad-1 section at (440, 320), 30 x 20
    Toggle(15); // 50 into a quad-4 section at (400, 320)
    // Numbers end at x 320 (digit 1 at 308 is 12 wide; digit 6 at 292 is 17). Each throw's row
    // sits 30 below the one before, with its minus at 250 and a rule 30 lower; the remainder
    // follows 7 below the rule. The quad marker is centred on its section: section 16 spans 440 to
    // 470, so the 12 wide quad 1 goes at 455 - 6 = 449, and y at 330 - 8 = 322. A negative
    // remainder, -9, puts its minus right before the digits: 300 - 9 = 291.
    const std::vector<std::string> expected = {
        "digit1@308,130", "digit0@297,130", "digit1@285,130",                 // 101
        "digit0@309,160", "digit6@292,160", "minus@250,160",  "rule@250,190", // 60 under its rule
        "digit1@308,197", "digit4@293,197",                                   // 41
        "quad1@449,322",                                                      // the marker on its centre
        "digit0@309,227", "digit5@293,227", "minus@250,227",  "rule@250,257", // 50
        "digit9@300,264", "minus@291,264",                                    // -9
        "quad4@406,322",
    };
    EXPECT_EQ(Tally(darts), expected);
    EXPECT_EQ(darts.GetRemainder(), -9);
}

// Quads 0 and 9 name no marker, so each section's own image is drawn at its own place (section 3
// at 520, 200).
TEST_F(DartsTest, AQuadOffTheMarkersDrawsTheSectionItself) {
    std::vector<int> quads(CAppPuzzleDarts::kSections, 1);
    quads[3] = 0;
    quads[4] = 9;
    CAppPuzzleDarts& darts = Enter(quads);
    Toggle(3);
    Toggle(4);
    const std::vector<std::string> drawn = Tally(darts);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "sect3@520,200"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "sect4@560,200"), 1);
}

// The block keeps one byte per section, set to 1 for a thrown section. Re-entering restores the
// throws in section order (2, 12, 19), not throw order (12, 2, 19), hides darts 3 to 5 without a
// sound, and leaves two darts in hand.
TEST_F(DartsTest, ReEnteringPutsTheDartsBackInSectionOrder) {
    CAppPuzzleDarts& darts = Enter();
    for (int section : {12, 2, 19})
        Toggle(section);
    const int remainder = darts.GetRemainder();
    world.Run(0.2f);
    world.Leave();
    std::vector<uint8_t> expected(kPuzzleBlockSize, 0);
    expected[2] = expected[12] = expected[19] = 1;
    EXPECT_EQ(world.Block(GameTestWorld::NumberOf("puz_darts")), expected);

    CAppPuzzleDarts& again = Enter();
    EXPECT_EQ(again.ThrownSections(), (std::vector<int>{2, 12, 19}));
    EXPECT_EQ(again.GetRemainder(), remainder);
    EXPECT_EQ(again.GetDartsInHand(), 2);
    EXPECT_EQ(HandDart(3)->m_fFadeTarget, 0.0f);
    EXPECT_TRUE(world.Sounds().empty()) << "restoring throws nothing audible";
}

TEST_F(DartsTest, TheSkipIsAlwaysOffered) {
    // The skip is not blocked on entry.
    EXPECT_FALSE(Enter().IsSkipBlocked());
}

} // namespace
