#include <gtest/gtest.h>

#include "Art.h"
#include "SceneLayout.h"
#include "SceneSource.h"

#include <map>
#include <string>
#include <vector>

namespace {

// A picture painted and drawn on as the sample's art sources say: the recipe, then its drawing lines.
sys::Image Paint(const std::string& recipe, const std::vector<std::string>& drawings = {}) {
    sys::Image image;
    std::string error;
    const std::vector<std::string> shape = SplitWords(recipe);
    EXPECT_TRUE(PaintArt(shape, image, error)) << error;
    for (const std::string& drawing : drawings)
        EXPECT_TRUE(DrawArt(SplitWords(drawing), image, error, shape)) << error;
    return image;
}

// The generator refuses a text whose letters would leave its button: past the picture's edge, or onto a
// box's border.
TEST(SampleArtChecks, ATextMustKeepInsideItsButton) {
    struct Case {
        const char* recipe;
        const char* text;
        const char* refusal; // empty when the text fits
    };
    const Case cases[] = {
        {"box 240 56 #e0203048 #e8c060 14", "text 0 0 240 56 24 #f8ecd0 \"Back to the menu\" bold",
         "onto the box's border"},
        {"box 290 56 #e0203048 #e8c060 14", "text 0 0 290 56 24 #f8ecd0 \"Back to the menu\" bold", ""},
        // Wrapped onto two lines, the words run over the box's top and bottom.
        {"box 100 30 #f0284868 #c0e0ff 8", "text 0 0 100 30 14 #ffffff \"No more tips\" bold",
         "onto the box's border"},
        {"box 100 30 #f0284868 #c0e0ff 8", "text 0 0 100 30 12 #ffffff \"No more tips\" bold", ""},
        // A word too long to wrap runs off a picture that has no border of its own.
        {"canvas 60 30", "text 0 0 60 30 20 #ffffff \"Unbreakable\"", "past the picture's edge"},
        {"canvas 160 30", "text 0 0 160 30 20 #ffffff \"Unbreakable\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.recipe) + " / " + c.text);
        const std::vector<std::string> shape = SplitWords(c.recipe);
        sys::Image image;
        std::string error;
        ASSERT_TRUE(PaintArt(shape, image, error)) << error;
        const bool drawn = DrawArt(SplitWords(c.text), image, error, shape);
        if (*c.refusal) {
            EXPECT_FALSE(drawn);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        } else {
            EXPECT_TRUE(drawn) << error;
        }
    }
}

// A drawing line's own line number is kept, so a refusal names the line of the text, not of its picture.
TEST(SampleArtChecks, DrawingLinesKeepTheirLineNumbers) {
    const std::vector<SourceStatement> statements = ReadStatements(
        "# pictures\nbutton.png box 240 56 #000000 #ffffff 14\n\n    text 0 0 240 56 24 #fff \"A\"\n"
        "    rect 0 0 4 4 #fff\nother.png canvas 4 4\n");
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0].line, 2);
    EXPECT_EQ(statements[0].childLines, (std::vector<int>{4, 5}));
    EXPECT_EQ(statements[1].line, 6);
}

class SampleSceneChecks : public ::testing::Test {
protected:
    static constexpr int kBarHeight = 98; // its top edge at y 670

    bool Check(const std::string& source) { return CheckSceneLayout(source, pictures, kBarHeight, error); }

    std::map<std::string, sys::Image> pictures = {
        {"coin.png", Paint("canvas 36 36", {"circle 18 18 16 #e8c048"})},
        {"pond_back.jpg", Paint("canvas 1366 670 #204060")},
        {"desk_back.png", Paint("canvas 800 500 #5a3420")},
        // A frame of 20 pixels, and one of 25.
        {"thin_border.png",
         Paint("canvas 840 540", {"rect 0 0 840 20 #c0a060", "rect 0 520 840 20 #c0a060",
                                  "rect 0 0 20 540 #c0a060", "rect 820 0 20 540 #c0a060"})},
        {"wide_border.png",
         Paint("canvas 850 550", {"rect 0 0 850 25 #c0a060", "rect 0 525 850 25 #c0a060",
                                  "rect 0 0 25 550 #c0a060", "rect 825 0 25 550 #c0a060"})},
    };
    std::string error;
};

// No part of a findable thing may lie under the bar of a scene that shows it; a scene without the bar may
// put things anywhere.
TEST_F(SampleSceneChecks, AFindableThingMustNotReachUnderTheBar) {
    const std::string scene = "scene uw_pond\nshow 1\nsprite pond_back.jpg x=0 y=0 z=0\n";
    EXPECT_FALSE(Check(scene + "item coin.png x=620 y=660 z=10 label=Coin\n"));
    EXPECT_NE(error.find("line 4: the findable coin.png reaches under the bar"), std::string::npos) << error;
    // A few rows of it under the bar are enough; scaled up about its centre, a thing that fits may reach it.
    EXPECT_FALSE(Check(scene + "item coin.png x=620 y=640 z=10\n"));
    EXPECT_TRUE(Check(scene + "item coin.png x=620 y=630 z=10\n")) << error;
    EXPECT_FALSE(Check(scene + "item coin.png x=620 y=630 z=10 scale=2\n"));
    EXPECT_TRUE(Check("scene menu_x\nshow 0\nitem coin.png x=620 y=700 z=10\n")) << error;
    // A sprite is no findable thing: the bar may cover it.
    EXPECT_TRUE(Check(scene + "sprite coin.png x=620 y=700 z=10\n")) << error;
}

// A close-up's clip (its frame's picture shrunk by 25 pixels) removes what lies below depth 4000 outside it:
// a picture there must keep most of itself inside. What counts is the picture's ink, not its rectangle.
TEST_F(SampleSceneChecks, ACloseUpMustNotClipAwayItsArt) {
    const std::string desk = "scene room_desk\nshow 1\nsprite desk_back.png x=0 y=0 z=-1\n";
    EXPECT_FALSE(Check(desk + "sprite thin_border.png x=-20 y=-20 z=3990 notpickable=1\n"));
    EXPECT_NE(error.find("line 4: the close-up clips thin_border.png at depth 3990 to its frame's inside "
                         "(5,5)-(795,495), which leaves 0% of it"),
              std::string::npos)
        << error;
    EXPECT_FALSE(Check(desk + "sprite wide_border.png x=-25 y=-25 z=3990\n"));
    EXPECT_TRUE(Check(desk + "sprite wide_border.png x=-25 y=-25 z=4000\n")) << error;
    EXPECT_TRUE(Check(desk + "sprite thin_border.png x=-20 y=-20 z=4000\n")) << error;
    // The background itself lies inside the clip (a few pixels of its edge cut), and so must every other
    // picture under the frame.
    EXPECT_FALSE(
        Check(desk + "sprite wide_border.png x=-25 y=-25 z=4000\nsprite coin.png x=790 y=240 z=5\n"));
    EXPECT_NE(error.find("line 5: the close-up clips coin.png"), std::string::npos) << error;
    EXPECT_TRUE(Check(desk + "sprite wide_border.png x=-25 y=-25 z=4000\nsprite coin.png x=700 y=240 z=5\n"))
        << error;
}

} // namespace

// What a player must click lies within the middle 1024 columns (x 171 to 1195), all that a 4:3 display
// shows of the screen: the hit area as the engine tests it (polygon, else rectangle, else the picture,
// scaled about its centre), moved as the scene moves it.
TEST_F(SampleSceneChecks, WhatThePlayerClicksStaysInTheMiddleColumns) {
    struct Case {
        const char* objects; // lines after the scene's head
        const char* refusal; // empty when the scene keeps the rule
    };
    const std::string room = "scene room_x\nshow 1\nsprite pond_back.jpg x=0 y=0 z=0\n";
    const std::string closeUp = "scene room_desk\nshow 1\nsprite desk_back.png x=0 y=0 z=-1\n";
    const std::string panel = "scene room_panel\nshow 1\nscroll 1\nsprite desk_back.png x=0 y=0 z=-1\n";
    const std::pair<std::string, Case> cases[] = {
        {room,
         {"hotspot hs_sign x=0 y=0 z=25 rect=20,590,200,668 cursor=3 action=\"scene change hall\"\n",
          "line 4: the clickable hs_sign spans x 20..200 of the screen, outside the middle x 171..1195"}},
        {room, {"hotspot hs_a x=0 y=0 z=25 rect=171,590,1195,668 action=\"sounda click\"\n", ""}},
        {room,
         {"hotspot hs_a x=0 y=0 z=25 rect=172,590,1196,668 action=\"sounda click\"\n",
          "hs_a spans x 172..1196"}},
        // The polygon is what the engine tests, whatever the rectangle says.
        {room,
         {"hotspot hs_b x=0 y=0 z=25 rect=600,100,700,200 points=600,100;1210,150;600,200 label=b\n",
          "hs_b spans x 600..1210"}},
        // Without either, the picture: scaled about its centre.
        {room, {"sprite coin.png x=1160 y=300 z=5 label=take_coin\n", "coin.png spans x 1160..1196"}},
        {room, {"sprite coin.png x=1159 y=300 z=5 label=take_coin\n", ""}},
        {room, {"sprite coin.png x=1140 y=300 z=5 scale=2 cursor=2\n", ""}},
        {room, {"sprite coin.png x=1140 y=300 z=5 scale=3 cursor=2\n", "coin.png spans x 1104..1212"}},
        // A findable thing needs no label to be clicked; scenery, or an object that cannot be picked, may lie
        // anywhere; but the engine picks a hot spot whatever its notpickable byte says.
        {room, {"item coin.png x=100 y=300 z=10\n", "line 4: the clickable coin.png"}},
        {room,
         {"sprite coin.png x=0 y=300 z=10\nsprite coin.png x=1300 y=300 z=10 notpickable=1 label=x "
          "action=\"sounda click\"\n",
          ""}},
        {room,
         {"hotspot hs_c x=0 y=0 z=25 rect=1200,0,1300,100 notpickable=1\n    \"action@1\"=\"conv c\"\n",
          "line 4: the clickable hs_c"}},
        // A close-up is centred above the bar: its objects move with it, 283 pixels to the right.
        {closeUp, {"hotspot hs_d x=0 y=0 z=20 rect=850,10,900,60 action=\"sounda click\"\n", ""}},
        {closeUp,
         {"hotspot hs_d x=0 y=0 z=20 rect=900,10,950,60 action=\"sounda click\"\n",
          "hs_d spans x 1183..1233"}},
        {closeUp,
         {"hotspot hs_d x=0 y=0 z=20 rect=-150,10,-100,60 action=\"sounda click\"\n",
          "hs_d spans x 133..183"}},
        // A panel of the bar's view layer is never centred.
        {panel, {"hotspot hs_d x=0 y=0 z=20 rect=900,10,950,60 action=\"sounda click\"\n", ""}},
    };
    for (const auto& [head, c] : cases) {
        SCOPED_TRACE(head + c.objects);
        const std::vector<std::string> refusals =
            ClickablesOutsideMiddleColumns(head + c.objects, pictures, kBarHeight);
        if (!*c.refusal) {
            EXPECT_TRUE(refusals.empty()) << refusals.front();
            continue;
        }
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_NE(refusals.front().find(c.refusal), std::string::npos) << refusals.front();
    }
}

// A dialog's tooltip hangs below and right of the pointer wherever it rests on its button (28 and 18 pixels
// off with the system's cursor, 48 and 38 with the drawn one, 30 high, its back standing out past the
// text): no other button the dialog may show with it lies under that.
TEST_F(SampleSceneChecks, ADialogsTooltipCoversNoOtherButton) {
    pictures["button.png"] = Paint("canvas 200 50 #203048");
    pictures["interface\\cur_back1.png"] = Paint("canvas 117 30 #181410");
    // A text 97 pixels wide stretches the back by 1: from the button at (100,100)-(300,150) the tooltip
    // reaches x 118..454 and y 118..217.
    const auto width = [](const std::string& label) { return label == "silent" ? 0 : 97; };
    struct Case {
        const char* objects; // lines after the dialog's head: the button at (100,100), then another
        const char* refusal; // empty when no tooltip covers a button
    };
    const std::string dialog = "scene ui_x\nshow 0\nload 1\n";
    const std::string button = "sprite button.png x=100 y=100 z=20 rect=100,100,300,150 label=one";
    const Case cases[] = {
        {" action=a\nsprite button.png x=455 y=100 z=20 rect=455,100,655,150 label=two action=b\n", ""},
        {" action=a\nsprite button.png x=450 y=100 z=20 rect=450,100,650,150 label=two action=b\n",
         "line 4: the tooltip of button.png (97 pixels wide) reaches x 118..454, y 118..217 from where the "
         "pointer rests on it, over the clickable button.png of line 5"},
        {" action=a\nsprite button.png x=100 y=217 z=20 rect=100,217,300,267 label=two action=b\n", ""},
        {" action=a\nsprite button.png x=100 y=216 z=20 rect=100,216,300,266 label=two action=b\n",
         "over the clickable button.png of line 5"},
        // Above it (with no tooltip of its own to reach down), or left of where the tooltip starts: out of
        // its way.
        {" action=a\nsprite button.png x=100 y=40 z=20 rect=100,40,300,90 action=b\n", ""},
        {" action=a\nsprite button.png x=100 y=40 z=20 rect=100,40,300,90 label=two action=b\n",
         "line 5: the tooltip of button.png (97 pixels wide) reaches x 118..454, y 58..157"},
        {" action=a\nsprite button.png x=0 y=160 z=20 rect=0,160,118,210 label=two action=b\n", ""},
        {" action=a\nsprite button.png x=0 y=160 z=20 rect=0,160,119,210 label=two action=b\n",
         "over the clickable button.png of line 5"},
        // Scenery is not pressed; a label without a text has no tooltip; two buttons never shown together
        // do not meet.
        {" action=a\nsprite button.png x=450 y=100 z=20 notpickable=1\n", ""},
        {" action=a \"label@tag x\"=silent\nsprite button.png x=450 y=100 z=20 rect=450,100,650,150 "
         "action=b\n",
         "over the clickable button.png of line 5"},
        {" visible=\"action ok,!action cancel\" action=a\n"
         "sprite button.png x=450 y=100 z=20 rect=450,100,650,150 label=two action=b visible=\"action "
         "cancel\"\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        const std::vector<std::string> refusals =
            TooltipsOverButtons(dialog + button + c.objects, pictures, width);
        if (!*c.refusal) {
            EXPECT_TRUE(refusals.empty()) << refusals.front();
            continue;
        }
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_NE(refusals.front().find(c.refusal), std::string::npos) << refusals.front();
    }
    // The same buttons in a scene that is no dialog: not looked at.
    EXPECT_TRUE(TooltipsOverButtons("scene room_x\nshow 1\n" + button +
                                        " action=a\nsprite button.png x=450 y=100 z=20 rect=450,100,650,150 "
                                        "action=b\n",
                                    pictures, width)
                    .empty());
}
