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
    CObj* Piece(int number) { return Object(std::to_string(number) + "_piece"); }
    int AnchorAt(const Vec3& point) {
        for (int n = 0; CObj* anchor = Object(std::to_string(n) + "_anchor"); ++n)
            if (anchor->m_vPos.x == point.x && anchor->m_vPos.y == point.y)
                return n;
        return -1;
    }

    // One move of a piece: the anchor it heads for, how far it bends, for how long it travels, and for how
    // long it stood still after the hop before.
    struct Hop {
        int anchor;
        float bend;
        float seconds;
        float restBefore;
    };
    // Plays frames of 0.01 s, following the piece: every move it starts is a hop. While a piece travels the
    // interpreter must be busy, which keeps the player's clicks back.
    std::vector<Hop> Follow(CObj* piece, float seconds) {
        std::vector<Hop> hops;
        Vec3 heading{-1, -1, -1};
        float still = 0;
        bool letThrough = false;
        for (float time = 0; time < seconds; time += kFrame) {
            world.Run(kFrame, kFrame);
            if (piece->m_bMoveActive) {
                if (hops.empty() || heading.x != piece->m_vMoveEnd.x || heading.y != piece->m_vMoveEnd.y) {
                    heading = piece->m_vMoveEnd;
                    hops.push_back(
                        {AnchorAt(heading), piece->m_fMoveBend, 0.0f, hops.empty() ? 0.0f : still});
                }
                hops.back().seconds += kFrame;
                still = 0;
            } else {
                heading = Vec3{-1, -1, -1};
                still += kFrame;
            }
            letThrough = letThrough || (Travelling() && !world.base.loop.IsBusy());
        }
        EXPECT_FALSE(letThrough) << "a piece travels while clicks are let through";
        return hops;
    }
    bool Travelling(bool orResizing = false) {
        for (int n = 1; CObj* piece = Piece(n); ++n)
            if (piece->m_bMoveActive || piece->m_bPathActive || (orResizing && piece->m_scaleTween[0].active))
                return true;
        return false;
    }
    // Plays frames of 0.01 s: whether any piece travelled (or, when asked, changed size) meanwhile.
    bool AnyPieceMoves(float seconds, bool orResizes = false) {
        bool moved = false;
        for (float time = 0; time < seconds; time += kFrame) {
            world.Run(kFrame, kFrame);
            moved = moved || Travelling(orResizes);
        }
        return moved;
    }
    std::vector<Vec3> PiecePositions() {
        std::vector<Vec3> positions;
        for (int n = 1; CObj* piece = Piece(n); ++n)
            positions.push_back(piece->m_vPos);
        return positions;
    }
    static constexpr float kFrame = 0.01f;

    GameTestWorld world{{"disc"}};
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
    // Each hop: the anchor it goes to and its bend.
    using Hops = std::vector<std::pair<int, float>>;
    struct Case {
        const char* what;
        std::vector<uint8_t> start;
        int from, to;
        std::vector<std::string> reachable;
        Hops hops;
    };
    const Case cases[] = {
        {"three hops forward, bending one way",
         {3, 1, 0, 0, 0, 2, 4},
         1,
         4,
         {"2_anchor", "3_anchor", "4_anchor"},
         {{2, 5.0f}, {3, 5.0f}, {4, 5.0f}}},
        {"three hops back, bending the other way",
         {3, 0, 0, 0, 1, 2, 4},
         4,
         1,
         {"3_anchor", "2_anchor", "1_anchor"},
         {{3, -5.0f}, {2, -5.0f}, {1, -5.0f}}},
        {"across the wrap from 4 to 1", {0, 0, 4, 3, 1, 2, 0}, 4, 1, {"1_anchor", "0_anchor"}, {{1, 5.0f}}},
        {"across the wrap from 1 to 4", {3, 1, 2, 0, 0, 4, 0}, 1, 4, {"4_anchor", "3_anchor"}, {{4, -5.0f}}},
        {"off the curve, no bend", {0, 1, 2, 3, 4, 0, 0}, 2, 0, {"0_anchor"}, {{0, 0.0f}}},
        {"a one-way track", {0, 1, 2, 3, 0, 4, 0}, 5, 4, {"4_anchor"}, {{4, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAppPuzzleWheel& wheel = Enter(c.start);
        CObj* piece = Piece(c.start[c.from]);
        Select(c.from);
        EXPECT_EQ(Highlighted(wheel), c.reachable);
        for (const std::string& name : c.reachable)
            EXPECT_FLOAT_EQ(Object(name)->m_fFadeTarget, 1.0f) << name;
        EXPECT_FLOAT_EQ(piece->m_scaleTween[0].end.x, 1.3f);
        Select(c.to);
        const std::vector<Hop> hops = Follow(piece, 1.2f); // the hops run one after another
        Hops seen;
        for (const Hop& hop : hops) {
            seen.push_back({hop.anchor, hop.bend});
            EXPECT_NEAR(hop.seconds, 0.3f, 0.015f) << "to anchor " << hop.anchor;
            EXPECT_EQ(hop.restBefore, 0.0f) << "the piece pauses before anchor " << hop.anchor;
        }
        EXPECT_EQ(seen, c.hops);
        EXPECT_EQ(piece->m_vPos.x, Object(std::to_string(c.to) + "_anchor")->m_vPos.x);
        EXPECT_EQ(piece->m_vPos.y, Object(std::to_string(c.to) + "_anchor")->m_vPos.y);
        std::vector<uint8_t> after = c.start;
        std::swap(after[c.from], after[c.to]);
        EXPECT_EQ(Arrangement(wheel), after);
        EXPECT_EQ(wheel.GetSource(), nullptr);
        EXPECT_TRUE(wheel.GetHighlighted().empty());
        for (const std::string& name : c.reachable)
            EXPECT_FLOAT_EQ(Object(name)->m_fFadeTarget, 0.0f) << name;
        EXPECT_FLOAT_EQ(piece->m_scaleTween[0].end.x, 1.0f);
        world.Run(0.1f);
        EXPECT_FALSE(world.base.loop.IsBusy()) << "the clicks are let through once the piece has arrived";
    }
}

TEST_F(WheelTest, ABoxedInPieceShrugsAndAnyOtherSecondChoiceCancels) {
    const std::vector<uint8_t> start = {3, 1, 0, 2, 4, 0, 0};
    CAppPuzzleWheel& wheel = Enter(start);
    CObj* piece = Piece(4);
    Select(4); // its neighbours 3 and 1 are taken
    EXPECT_EQ(wheel.GetSource(), nullptr);
    // It grows to 1.2 and back to 1.0, a tenth of a second each, and the clicks wait meanwhile.
    std::vector<float> sizes;
    for (int frame = 1; frame <= 30; ++frame) {
        world.Run(0.01f);
        if (frame == 5 || frame == 15 || frame == 30)
            sizes.push_back(piece->m_vScale[0].x);
        if (frame < 20) {
            EXPECT_TRUE(world.base.loop.IsBusy()) << "frame " << frame;
        }
    }
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_GT(sizes[0], 1.05f);
    EXPECT_LT(sizes[0], 1.2f);
    EXPECT_GT(sizes[1], 1.0f);
    EXPECT_LT(sizes[1], 1.15f);
    EXPECT_FLOAT_EQ(sizes[2], 1.0f);
    EXPECT_FALSE(world.base.loop.IsBusy());
    EXPECT_EQ(PiecePositions()[3].x, Object("4_anchor")->m_vPos.x) << "a shrug goes nowhere";
    Select(2); // an empty anchor selects nothing
    EXPECT_EQ(wheel.GetSource(), nullptr);

    // Second choices that do not move: the source again, an occupied anchor, an unreachable one and a
    // number that names no anchor.
    const std::vector<Vec3> standing = PiecePositions();
    for (const char* second : {"1", "3", "6", "7", "-1"}) {
        SCOPED_TRACE(second);
        Select(1);
        ASSERT_NE(wheel.GetSource(), nullptr);
        world.Script((std::string("action select_slot ") + second).c_str());
        EXPECT_EQ(Arrangement(wheel), start);
        EXPECT_EQ(wheel.GetSource(), nullptr);
        EXPECT_TRUE(wheel.GetHighlighted().empty());
        EXPECT_FALSE(AnyPieceMoves(0.5f));
        for (size_t n = 0; n < standing.size(); ++n)
            EXPECT_EQ(PiecePositions()[n].x, standing[n].x) << "piece " << n + 1;
        EXPECT_FLOAT_EQ(Piece(1)->m_scaleTween[0].end.x, 1.0f);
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

// An anchor's script goes on after its "action", with the clicked object as "this" (a click runs its
// object's action so): the piece's hops and its shrug must not take "this" from it.
TEST_F(WheelTest, TheClickedObjectStaysThisWhileThePieceHopsOrShrugs) {
    struct Case {
        const char* what;
        std::vector<uint8_t> start;
        int lifted; // the anchor selected before the click, or -1
        int clicked;
        int piece, endsOn;
    };
    const Case cases[] = {
        {"a move of three hops", {3, 1, 0, 0, 0, 2, 4}, 1, 4, 1, 4},
        {"a shrug", {3, 1, 2, 0, 4, 0, 0}, -1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(c.start, kLayout, {}, "hotspot");
        CObj* spot = world.Scene()->FindObject("hotspot");
        ASSERT_NE(spot, nullptr);
        if (c.lifted >= 0)
            Select(c.lifted);
        world.base.loop.ClearEvents();
        world.base.loop.RunScript(("action select_slot " + std::to_string(c.clicked) + ", hide this").c_str(),
                                  spot);
        world.Run(1.5f);
        EXPECT_FALSE(spot->IsVisible()) << "the click's \"hide this\" hid something else";
        CObj* piece = Piece(c.piece);
        EXPECT_TRUE(piece->IsVisible());
        EXPECT_EQ(piece->m_vPos.x, Object(std::to_string(c.endsOn) + "_anchor")->m_vPos.x);
        EXPECT_EQ(piece->m_vPos.y, Object(std::to_string(c.endsOn) + "_anchor")->m_vPos.y);
        EXPECT_FLOAT_EQ(piece->m_vScale[0].x, 1.0f);
        EXPECT_FALSE(world.base.loop.IsBusy());
    }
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
    EXPECT_FALSE(AnyPieceMoves(0.5f));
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
        EXPECT_FALSE(AnyPieceMoves(0.3f, true));
        EXPECT_EQ(world.node.GetNodeTag("puz_wheel"), 0);
        world.Leave();
        EXPECT_EQ(world.Block(Number()), saved);
        world.base.log.Clear();
    }
}

} // namespace
