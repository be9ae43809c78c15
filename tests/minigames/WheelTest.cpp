#include "GameTestWorld.h"

#include "core/CommandRecord.h"
#include "core/EventLoop.h"
#include "core/Random.h"
#include "core/VerbTable.h"
#include "game/AppPuzzleWheel.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Curve anchors 1..4 (types 1..4) in a ring, both ways; anchor 0 a hub joined both ways to 1 and 2;
// anchor 5 leads one way to 4; anchor 6 is joined to nothing. Pieces 1..4.
struct AnchorLayout {
    int type;
    bool curve;
    std::vector<int> connect;
};
const std::vector<AnchorLayout> kLayout = {
    {0, false, {1, 2}}, {1, true, {2, 4, 0}}, {2, true, {1, 3, 0}}, {3, true, {2, 4}},
    {4, true, {3, 1}},  {0, false, {4}},      {0, false, {}},
};
const std::vector<uint8_t> kHome = {0, 1, 2, 3, 4, 0, 0};

class WheelTest : public ::testing::Test {
protected:
    WheelTest() { world.SetItemUsed("disc", false); }

    // The "move" and "scale" commands the interpreter started since the last ClearLines, in order.
    std::vector<std::string> Lines() const {
        const std::vector<std::string> all = world.base.log.Started({"move", "scale"});
        return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(m_linesFrom, all.size())),
                                        all.end());
    }
    void ClearLines() { m_linesFrom = world.base.log.Started({"move", "scale"}).size(); }

    // Each anchor's pairs are written value-first: the condition text is the number, the value the key.
    // `extraPicture` names one more picture of the scene, with no label.
    CAppPuzzleWheel& Enter(const std::vector<uint8_t>& saved,
                           const std::vector<AnchorLayout>& layout = kLayout,
                           const TextPairs& extraOnFirst = {}, const char* extraPicture = nullptr) {
        world.Leave();
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        SceneWriter scene;
        scene.Puzz("puz_wheel");
        world.AddImage("part", 20, 20);
        for (size_t n = 0; n < layout.size(); ++n) {
            TextPairs pairs = n == 0 ? extraOnFirst : TextPairs{};
            if (layout[n].type)
                pairs.push_back({std::to_string(layout[n].type), "type"});
            if (layout[n].curve)
                pairs.push_back({"1", "curve"});
            for (int next : layout[n].connect)
                pairs.push_back({std::to_string(next), "connect"});
            scene.Object(GameTestWorld::Sprite("part", (std::to_string(n) + "_anchor").c_str(),
                                               100.0f + 50 * n, 200.0f + 10 * n, 50, pairs));
        }
        if (extraPicture) {
            world.AddImage(extraPicture, 20, 20);
            scene.Object(GameTestWorld::Sprite(extraPicture, "", 700, 40, 40));
        }
        for (int k = 1; k <= 4; ++k)
            scene.Object(GameTestWorld::Sprite("part", (std::to_string(k) + "_piece").c_str(), 0, 0, 150));
        world.Enter(scene.Done());
        CAppPuzzleWheel* wheel = world.Puzzle<CAppPuzzleWheel>();
        EXPECT_NE(wheel, nullptr);
        ClearLines();
        return *wheel;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_wheel"); }
    void Select(int anchor) { world.Script(("action select_slot " + std::to_string(anchor)).c_str()); }
    std::vector<uint8_t> Arrangement(const CAppPuzzleWheel& wheel) {
        std::vector<uint8_t> pieces;
        for (int n = 0; n < wheel.GetAnchorCount(); ++n)
            pieces.push_back(wheel.GetAnchor(n).piece ? uint8_t(wheel.GetAnchor(n).piece->number) : 0);
        return pieces;
    }
    std::vector<std::string> Highlighted(const CAppPuzzleWheel& wheel) {
        std::vector<std::string> names;
        for (const WheelAnchor* anchor : wheel.GetHighlighted())
            names.push_back(anchor->name);
        return names;
    }
    CObj* Object(const std::string& label) { return world.Scene()->FindObjectByLabel(label.c_str()); }
    std::string Move(int anchor, const char* bend) {
        return "move this " + std::to_string(100 + 50 * anchor) + ".000000 " +
               std::to_string(200 + 10 * anchor) + ".000000 0.3 " + bend;
    }

    GameTestWorld world{{"disc"}};

private:
    size_t m_linesFrom = 0;
};

TEST_F(WheelTest, TheLayoutComesFromValueFirstPairsAndPiecesStandOnTheirTypes) {
    // A pair written the usual way round ("type" as the condition) is no type; connections are one-way.
    CAppPuzzleWheel& wheel = Enter({}, kLayout, {{"type", "3"}});
    EXPECT_EQ(wheel.GetAnchor(0).type, 0);
    EXPECT_EQ(wheel.GetAnchor(3).type, 3);
    EXPECT_TRUE(wheel.GetAnchor(2).curve);
    EXPECT_FALSE(wheel.GetAnchor(5).curve);
    ASSERT_EQ(wheel.GetAnchor(5).connections.size(), 1u);
    EXPECT_STREQ(wheel.GetAnchor(5).connections[0]->name, "4_anchor");
    EXPECT_TRUE(wheel.GetAnchor(4).connections.size() == 2 && wheel.GetAnchor(6).connections.empty());
    for (int n = 0; n < 7; ++n)
        EXPECT_FLOAT_EQ(Object(std::to_string(n) + "_anchor")->m_fFadeTarget, 0.0f) << "anchor " << n;

    // Without a block the pieces are shuffled among the occupied anchors, never left home.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        world.SetBlock(Number(), {});
        CAppPuzzleWheel& shuffled = Enter({});
        const std::vector<uint8_t> pieces = Arrangement(shuffled);
        EXPECT_NE(pieces, kHome);
        EXPECT_EQ(pieces[0] | pieces[5] | pieces[6], 0) << "empty anchors stay empty";
        for (int n = 1; n <= 4; ++n) {
            CObj* sprite = Object(std::to_string(pieces[n]) + "_piece");
            EXPECT_EQ(sprite->m_vPos.x, Object(std::to_string(n) + "_anchor")->m_vPos.x);
            EXPECT_EQ(sprite->m_vPos.z, Object(std::to_string(n) + "_anchor")->m_vPos.z);
        }
    }
}

TEST_F(WheelTest, ASelectedPieceLightsWhatItCanReachAndHopsThereWithBends) {
    struct Case {
        const char* what;
        std::vector<uint8_t> start;
        int from, to;
        std::vector<std::string> reachable;
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"three hops forward, bending one way",
         {3, 1, 0, 0, 0, 2, 4},
         1,
         4,
         {"2_anchor", "3_anchor", "4_anchor"},
         {Move(2, "5.000000"), Move(3, "5.000000"), Move(4, "5.000000")}},
        {"three hops back, bending the other way",
         {3, 0, 0, 0, 1, 2, 4},
         4,
         1,
         {"3_anchor", "2_anchor", "1_anchor"},
         {Move(3, "-5.000000"), Move(2, "-5.000000"), Move(1, "-5.000000")}},
        {"across the wrap from 4 to 1",
         {0, 0, 4, 3, 1, 2, 0},
         4,
         1,
         {"1_anchor", "0_anchor"},
         {Move(1, "5.000000")}},
        {"across the wrap from 1 to 4",
         {3, 1, 2, 0, 0, 4, 0},
         1,
         4,
         {"4_anchor", "3_anchor"},
         {Move(4, "-5.000000")}},
        {"off the curve, no bend", {0, 1, 2, 3, 4, 0, 0}, 2, 0, {"0_anchor"}, {Move(0, "0.000000")}},
        {"a one-way track", {0, 1, 2, 3, 0, 4, 0}, 5, 4, {"4_anchor"}, {Move(4, "0.000000")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAppPuzzleWheel& wheel = Enter(c.start);
        const int piece = c.start[c.from];
        Select(c.from);
        EXPECT_EQ(Highlighted(wheel), c.reachable);
        for (const std::string& name : c.reachable)
            EXPECT_FLOAT_EQ(Object(name)->m_fFadeTarget, 1.0f) << name;
        EXPECT_FLOAT_EQ(Object(std::to_string(piece) + "_piece")->m_scaleTween[0].end.x, 1.3f);
        Select(c.to);
        world.Run(1.0f); // the hops run one after another
        EXPECT_EQ(Lines(), c.moves);
        EXPECT_EQ(Object(std::to_string(piece) + "_piece")->m_vPos.x,
                  Object(std::to_string(c.to) + "_anchor")->m_vPos.x);
        std::vector<uint8_t> after = c.start;
        std::swap(after[c.from], after[c.to]);
        EXPECT_EQ(Arrangement(wheel), after);
        EXPECT_EQ(wheel.GetSource(), nullptr);
        EXPECT_TRUE(wheel.GetHighlighted().empty());
        for (const std::string& name : c.reachable)
            EXPECT_FLOAT_EQ(Object(name)->m_fFadeTarget, 0.0f) << name;
        EXPECT_FLOAT_EQ(Object(std::to_string(piece) + "_piece")->m_scaleTween[0].end.x, 1.0f);
        world.Run(1.0f);
    }
}

TEST_F(WheelTest, ABoxedInPieceShrugsAndAnyOtherSecondChoiceCancels) {
    const std::vector<uint8_t> start = {3, 1, 0, 2, 4, 0, 0};
    CAppPuzzleWheel& wheel = Enter(start);
    Select(4); // its neighbours 3 and 1 are taken
    world.Run(0.3f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"scale this 1.2 1.2 0.1", "scale this 1.0 1.0 0.1"}));
    EXPECT_EQ(wheel.GetSource(), nullptr);
    Select(2); // an empty anchor selects nothing
    EXPECT_EQ(wheel.GetSource(), nullptr);

    // Second choices that do not move: the source again, an occupied anchor, an unreachable one and a
    // number that names no anchor.
    for (const char* second : {"1", "3", "6", "7", "-1"}) {
        SCOPED_TRACE(second);
        ClearLines();
        Select(1);
        ASSERT_NE(wheel.GetSource(), nullptr);
        world.Script((std::string("action select_slot ") + second).c_str());
        EXPECT_EQ(Arrangement(wheel), start);
        EXPECT_EQ(wheel.GetSource(), nullptr);
        EXPECT_TRUE(wheel.GetHighlighted().empty());
        world.Run(0.5f);
        const std::vector<std::string> lines = Lines();
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("move", 0) == 0; }));
        EXPECT_FLOAT_EQ(Object("1_piece")->m_scaleTween[0].end.x, 1.0f);
    }
}

// The hops and the shrug reach the piece itself, whatever other pictures are named like its label: here a
// shadow whose picture's name holds "1_piece" (a name is looked for in the pictures' names before the
// labels).
TEST_F(WheelTest, TheHopsAndTheShrugMoveThePieceNotAPictureNamedLikeIt) {
    const char kShadow[] = "pieces\\1_piece_shadow.png";
    Enter({3, 1, 0, 0, 0, 2, 4}, kLayout, {}, kShadow);
    Select(1);
    Select(4);
    world.Run(1.0f);
    EXPECT_EQ(Object("1_piece")->m_vPos.x, Object("4_anchor")->m_vPos.x);
    EXPECT_EQ(Object("1_piece")->m_vPos.y, Object("4_anchor")->m_vPos.y);
    CObj* shadow = world.Scene()->FindObject(kShadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->m_vPos.x, 700.0f);
    EXPECT_EQ(shadow->m_vPos.y, 40.0f);

    Enter({3, 1, 2, 0, 4, 0, 0}, kLayout, {}, kShadow); // piece 1 boxed in by 3, 2 and 4
    Select(1);
    world.Run(0.05f);
    EXPECT_GT(Object("1_piece")->m_vScale[0].x, 1.05f) << "the piece shrugs";
    EXPECT_EQ(world.Scene()->FindObject(kShadow)->m_vScale[0].x, 1.0f);
}

TEST_F(WheelTest, TheLastMoveHomeWinsAtOnceAndOnlyOnce) {
    CAppPuzzleWheel& wheel = Enter({2, 0, 1, 3, 4, 0, 0});
    EXPECT_TRUE(wheel.IsSkipBlocked());
    world.SetItemUsed("disc", true);
    EXPECT_FALSE(wheel.IsSkipBlocked());
    Select(2);
    Select(1);
    EXPECT_FALSE(wheel.CPuzzle::IsSolved());
    world.Run(1.0f); // the hop ends
    Select(0);
    Select(2);
    EXPECT_TRUE(wheel.CPuzzle::IsSolved()) << "while the piece is still travelling";
    EXPECT_EQ(world.node.GetNodeTag("puz_wheel"), 1);
    world.Run(1.0f);
    EXPECT_EQ(world.Wins(), 1);
    Select(2); // still playable: out to the hub and home again
    Select(0);
    world.Run(1.0f);
    Select(0);
    Select(2);
    world.Run(1.0f);
    EXPECT_EQ(Arrangement(wheel), kHome);
    EXPECT_EQ(world.Wins(), 1);

    // A piece of type 0 standing on an anchor keeps the board unsolved.
    CAppPuzzleWheel& other = Enter({4, 1, 2, 3, 0, 0, 0});
    EXPECT_FALSE(other.IsSolved());
}

TEST_F(WheelTest, SavingMidMoveKeepsTheArrangementAfterTheMove) {
    Enter({3, 1, 0, 0, 0, 2, 4});
    Select(1);
    Select(4);
    world.Leave(); // the piece has not arrived
    std::vector<uint8_t> expected = {3, 0, 0, 0, 1, 2, 4};
    expected.resize(kPuzzleBlockSize);
    EXPECT_EQ(world.Block(Number()), expected);
    world.base.loop.ClearEvents();

    CAppPuzzleWheel& again = Enter(world.Block(Number()));
    EXPECT_EQ(Arrangement(again), (std::vector<uint8_t>{3, 0, 0, 0, 1, 2, 4}));
    EXPECT_EQ(Object("1_piece")->m_vPos.x, Object("4_anchor")->m_vPos.x);
    EXPECT_EQ(Object("1_piece")->m_vPos.y, Object("4_anchor")->m_vPos.y);

    // A block must hold exactly the layout's pieces, each once: one naming a piece twice, one the scene
    // lacks, or one that leaves a piece off the board (no move could ever bring it home) is shuffled afresh.
    for (const std::vector<uint8_t>& damaged :
         {std::vector<uint8_t>{1, 1, 0, 0, 0, 2, 4}, std::vector<uint8_t>{9, 1, 0, 0, 0, 2, 4},
          std::vector<uint8_t>{3, 1, 0, 0, 0, 2, 0}, std::vector<uint8_t>{0, 1, 0, 0, 0, 0, 0}}) {
        SCOPED_TRACE(int(damaged[0]));
        CAppPuzzleWheel& fresh = Enter(damaged);
        std::vector<uint8_t> pieces = Arrangement(fresh);
        EXPECT_EQ(pieces[0] | pieces[5] | pieces[6], 0);
        EXPECT_NE(pieces, kHome);
        std::sort(pieces.begin(), pieces.end());
        EXPECT_EQ(pieces, (std::vector<uint8_t>{0, 0, 0, 1, 2, 3, 4})) << "every piece on the board once";
    }
}

TEST_F(WheelTest, AResetDropsTheLiftedPieceAndItsLitAnchors) {
    CAppPuzzleWheel& wheel = Enter({3, 1, 0, 0, 0, 2, 4});
    Select(1);
    ASSERT_EQ(Highlighted(wheel), (std::vector<std::string>{"2_anchor", "3_anchor", "4_anchor"}));
    world.Script("action reset");
    EXPECT_EQ(wheel.GetSource(), nullptr);
    EXPECT_TRUE(wheel.GetHighlighted().empty());
    for (const char* anchor : {"2_anchor", "3_anchor", "4_anchor"})
        EXPECT_FLOAT_EQ(Object(anchor)->m_fFadeTarget, 0.0f) << anchor;
    EXPECT_FLOAT_EQ(Object("1_piece")->m_scaleTween[0].end.x, 1.0f) << "put down";
    Select(4); // a fresh first choice, not a move of the piece lifted before
    const std::vector<std::string> moved = Lines();
    EXPECT_TRUE(std::none_of(moved.begin(), moved.end(),
                             [](const std::string& l) { return l.rfind("move", 0) == 0; }));
}

// A layout the wheel cannot play is refused with a word in the log and leaves the saved board alone: a home
// whose piece is missing or stands elsewhere can never be filled, and with fewer than two pieces on the
// anchors no shuffle can leave the board unsolved.
TEST_F(WheelTest, ALayoutWithAnEmptyHomeOrFewerThanTwoPiecesIsRefused) {
    std::vector<AnchorLayout> onePiece = kLayout, missingPiece = kLayout, twoHomes = kLayout;
    for (size_t n = 2; n < onePiece.size(); ++n)
        onePiece[n].type = 0;
    missingPiece[3].type = 9;
    twoHomes[6].type = 2;
    std::vector<uint8_t> saved = {3, 1, 0, 0, 0, 2, 4};
    saved.resize(kPuzzleBlockSize);
    for (const auto& layout : {onePiece, missingPiece, twoHomes}) {
        world.SetBlock(Number(), saved);
        CAppPuzzleWheel& wheel = Enter({}, layout);
        EXPECT_TRUE(world.Logged("puz_wheel: "));
        Select(1);
        Select(2);
        world.Script("action reset");
        EXPECT_EQ(wheel.GetSource(), nullptr);
        EXPECT_TRUE(Lines().empty());
        EXPECT_EQ(world.node.GetNodeTag("puz_wheel"), 0);
        world.Leave();
        EXPECT_EQ(world.Block(Number()), saved);
        world.base.log.Clear();
    }
}

} // namespace
