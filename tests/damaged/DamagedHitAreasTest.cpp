// Hit areas read from a damaged scene file: edges anywhere in the int range, or the wrong way round. The
// dialogs and games that lay text out in their objects' hit areas, centre art in them or offset them are
// opened through the game on such areas; the pointer moves and clicks over them for a while, and the game
// goes on and ends normally. The sanitizer build stops the suite at the first overflow.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "core/State.h"
#include "game/AppPuzzlePacking.h"
#include "game/AppPuzzleStack.h"
#include "game/JournalMap.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/UiOptions.h"

#include "support/GameLooks.h"
#include "support/ObjectWriter.h"
#include "support/PlayScript.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

namespace {

constexpr int kScreenWidth = 1366, kScreenHeight = 768;
constexpr int kEscape = 27, kEnter = 13;

struct HitArea {
    const char* what;
    RECT rect;
};

// Spans wider than an int holds, whose centres lie near the origin or beyond what 16 bits hold, and areas
// at the ends of the range, which an offset or a centred picture would take out of it.
const HitArea kAreas[] = {
    {"spanning the int range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    {"spanning it the wrong way round", {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
    {"spanning it around (131671, 131671)", {INT32_MIN + 263344, INT32_MIN + 263344, INT32_MAX, INT32_MAX}},
    {"from its low end to a million", {INT32_MIN, INT32_MIN, 1000000, 1000000}},
    {"at its low end", {INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 10}},
    {"at its high end", {INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX}},
};

// Eleven faces drawn with a stroke, so every text of the dialogs is laid out and drawn with its copies.
std::string FontTable() {
    std::string table = "face\tsize\tstyle\teffect\tfile\teffect size\n";
    for (int i = 0; i < 11; ++i)
        table += "DejaVu Sans\t14\tnone\tstroke\tDejaVuSans.ttf\t2\n";
    return table;
}

const char kInterfaceTable[] = "key\ttext\n"
                               "title\tTest Game\n"
                               "error1\tTest Game\n"
                               "pause1\tPaused\n"
                               "pause2\tClick to go on\n"
                               "welcome\tWelcome back, %s, to the far end of the house\n"
                               "far\tA message long enough to be wrapped over several lines of its box\n";

// A picture placed at (x, y) whose hit area is the damaged one.
std::vector<uint8_t> Art(TestGame& game, const std::string& name, const std::string& label, const RECT& area,
                         float x = 0, float y = 0) {
    ObjectRecord record;
    record.name = name;
    if (!label.empty())
        record.label = label;
    record.x = x, record.y = y, record.z = 100;
    record.left = area.left, record.top = area.top, record.right = area.right, record.bottom = area.bottom;
    game.AddImage(name, 40, 40);
    return ObjectWriter::Sprite(record);
}

std::vector<uint8_t> Spot(const std::string& label, const RECT& area) {
    ObjectRecord record;
    record.name = "spot_" + label;
    record.label = label;
    record.z = 100;
    record.left = area.left, record.top = area.top, record.right = area.right, record.bottom = area.bottom;
    return ObjectWriter::HotSpot(record);
}

SceneWriter Dialog(const std::string& name, const std::string& puzzle) {
    SceneWriter scene;
    scene.Scen(ScenePathOf(name)).Show(0).Puzz(puzzle);
    return scene;
}

void AddUiArt(TestGame& game) {
    for (const char* art : {"scenes\\ui\\art\\caret.png", "scenes\\ui\\art\\slider.png",
                            "scenes\\ui\\art\\check.png", "scenes\\ui\\art\\glow.png"})
        game.AddImage(art, 24, 30);
}

void Type(SteppedWindow& window, const std::string& keys) {
    for (char key : keys) {
        sys::Event event{sys::EventType::Char};
        event.key = key;
        window.Push(event);
    }
}

// The marker of the player's location is centred on its hot spot; a spot whose centre lies beyond the
// 16 bits a position is moved by keeps the marker off the screen rather than wrapping it onto it.
void ExpectMarkerCentredOn(const RECT& spot) {
    auto* map = g_pCurrentScene ? dynamic_cast<CJournalMap*>(g_pCurrentScene->GetPuzzle()) : nullptr;
    ASSERT_TRUE(map && map->GetMarker());
    const CObj& marker = *map->GetMarker();
    const int64_t centreX = (int64_t{spot.left} + spot.right) / 2;
    const int64_t centreY = (int64_t{spot.top} + spot.bottom) / 2;
    if (centreX > SHRT_MIN && centreX < SHRT_MAX && centreY > SHRT_MIN && centreY < SHRT_MAX) {
        EXPECT_NEAR(marker.m_vPos.x + marker.m_nWidth / 2, float(centreX), 1.0f);
        EXPECT_NEAR(marker.m_vPos.y + marker.m_nHeight / 2, float(centreY), 1.0f);
    } else {
        const bool offScreen = marker.m_vPos.x >= kScreenWidth || marker.m_vPos.x + marker.m_nWidth <= 0 ||
                               marker.m_vPos.y >= kScreenHeight || marker.m_vPos.y + marker.m_nHeight <= 0;
        EXPECT_TRUE(offScreen) << "the marker lies at " << marker.m_vPos.x << ", " << marker.m_vPos.y;
    }
}

// One screen whose objects take the damaged area: what the room's entry script runs to open it, the
// files it needs, and what the player does there after the pointer has moved and clicked over it.
struct Screen {
    const char* scene;
    const char* opening; // null for a screen the game starts in
    std::function<void(TestGame&, const RECT&)> add;
    std::function<void(PlayScript&, const RECT&)> finish;
};

void CloseWith(PlayScript& script, int key) {
    script.Then(
        "closes the screen", [] { return Idle(); },
        [key](SteppedWindow& w) { Type(w, std::string(1, char(key))); });
    script.Then("is back in the room", [] { return Ready("room_hall"); });
}

const Screen kScreens[] = {
    {"ui_name", "scene open ui_name",
     [](TestGame& game, const RECT& area) {
         AddUiArt(game);
         game.AddScene("ui_name", Dialog("ui_name", "ui_name")
                                      .Object(Art(game, "scenes\\ui\\name_back.png", "", area))
                                      .Done()
                                      .Bytes());
     },
     // A name can be typed into a field however it lies, unless the field is narrower than any letter.
     [](PlayScript& script, const RECT& area) {
         script.Then("types a name", Idle, [](SteppedWindow& w) { Type(w, "Bo"); });
         script.After(40, "lets the caret blink");
         const int64_t width = int64_t{area.right} - area.left;
         CloseWith(script, width > 0 && width < 20 ? kEscape : kEnter);
     }},
    {"ui_options", "scene open ui_options",
     [](TestGame& game, const RECT& area) {
         AddUiArt(game);
         SceneWriter scene = Dialog("ui_options", "ui_options");
         scene.Object(Art(game, "scenes\\ui\\options_back.png", "", area));
         for (const char* box : {"hs_fullscreen", "hs_cursor", "hs_offsetside"})
             scene.Object(Spot(box, area));
         game.AddScene("ui_options", scene.Done().Bytes());
     },
     // However far out or wide the sliders are, the levels they set stay the ten steps saved options hold.
     [](PlayScript& script, const RECT&) {
         script.Then("has set levels the options can hold", Idle, [](SteppedWindow&) {
             EXPECT_LE(g_pState->m_options.musicLevel, CUiOptions::kLevels);
             EXPECT_LE(g_pState->m_options.soundLevel, CUiOptions::kLevels);
         });
         CloseWith(script, kEscape);
     }},
    {"ui_profiles", "scene open ui_profiles",
     [](TestGame& game, const RECT& area) {
         AddUiArt(game);
         game.AddScene("ui_profiles", Dialog("ui_profiles", "ui_profiles")
                                          .Object(Art(game, "scenes\\ui\\profiles_back.png", "", area))
                                          .Done()
                                          .Bytes());
     },
     [](PlayScript& script, const RECT&) { CloseWith(script, kEscape); }},
    {"ui_ok", "scene open ui_ok far",
     [](TestGame& game, const RECT& area) {
         game.AddScene("ui_ok", Dialog("ui_ok", "ui_ok")
                                    .Object(Art(game, "scenes\\ui\\message_back.png", "", area))
                                    .Done()
                                    .Bytes());
     },
     [](PlayScript& script, const RECT&) { CloseWith(script, kEnter); }},
    // The player's greeting, in the main menu the saved player starts in.
    {"menu_main", nullptr,
     [](TestGame& game, const RECT& area) {
         game.AddScene("menu_main", SceneWriter()
                                        .Scen(ScenePathOf("menu_main"))
                                        .Puzz("menu_main")
                                        .Evnt({{"1", "action profiles"}})
                                        .Object(Spot("profile_object", area))
                                        .Done()
                                        .Bytes());
     },
     nullptr},
    // The room is the player's location, marked on the map; the cellar is locked and stamped.
    {"map_world", "scene open map_world",
     [](TestGame& game, const RECT& area) {
         SceneWriter scene = Dialog("map_world", "map");
         for (const char* art :
              {"scenes\\map\\pulse_here.png", "scenes\\map\\locked.png", "scenes\\map\\task.png"})
             scene.Object(Art(game, art, "", RECT{}));
         scene.Object(Spot("room_hall", area)).Object(Spot("room_cellar", area));
         game.AddScene("map_world", scene.Done().Bytes());
         game.AddTable("map", "room_hall\n");
     },
     [](PlayScript& script, const RECT& area) {
         script.Then(
             "sees the marker", [] { return Ready("map_world"); },
             [area](SteppedWindow&) { ExpectMarkerCentredOn(area); });
     }},
    // The travel bag: its pile and its grid take the area; the items lie in a row where the pointer clicks.
    {"puz_packing", "scene open puz_packing",
     [](TestGame& game, const RECT& area) {
         SceneWriter scene = Dialog("puz_packing", "puz_pack");
         scene.Object(Art(game, "scenes\\puz\\pile.png", "game_pile", area));
         scene.Object(Art(game, "scenes\\puz\\grid.png", "game_grid", area));
         const char* const items[] = {"Suit", "Pants",         "HairGel",   "Shoes",
                                      "Tie",  "ShoePolishKit", "Cufflings", "PocketWatch",
                                      "Comb", "Razor",         "Toothbrush"};
         for (int i = 0; i < CAppPuzzlePacking::kPieceCount; ++i) {
             const std::string label = items[i];
             const float x = float(40 + 110 * i), y = 500;
             scene.Object(Art(game, "scenes\\puz\\" + label + ".png", label, RECT{}, x, y));
             scene.Object(Art(game, "scenes\\puz\\" + label + "_drag.png", label + "_drag", RECT{}, x, y));
         }
         game.AddScene("puz_packing", scene.Done().Bytes());
     },
     [](PlayScript& script, const RECT&) {
         script.Then("finds every item in the game", [] {
             auto* packing = dynamic_cast<CAppPuzzlePacking*>(g_pCurrentScene->GetPuzzle());
             return packing && packing->GetPile().size() + packing->GetGrid().placed.size() +
                                       (packing->GetHeld() ? 1 : 0) ==
                                   size_t(CAppPuzzlePacking::kPieceCount);
         });
     }},
    // The luggage stack: its grid takes the area.
    {"puz_stacking", "scene open puz_stacking",
     [](TestGame& game, const RECT& area) {
         SceneWriter scene = Dialog("puz_stacking", "puz_stack");
         scene.Object(Art(game, "scenes\\puz\\grid.png", "game_grid", area));
         for (int i = 1; i <= CAppPuzzleStack::kPieceCount; ++i)
             for (const char* look : {"Luggage_", "Luggage_outline_"})
                 scene.Object(Art(game, "scenes\\puz\\" + std::string(look) + std::to_string(i) + ".png", "",
                                  RECT{}, float(40 + 110 * (i - 1)), 500));
         game.AddScene("puz_stacking", scene.Done().Bytes());
     },
     [](PlayScript& script, const RECT&) {
         script.Then("finds every piece in the game", [] {
             auto* stack = dynamic_cast<CAppPuzzleStack*>(g_pCurrentScene->GetPuzzle());
             return stack && !stack->GetPile().empty();
         });
     }},
};

// The pointer moves over the screen's corners, its middle and the row where the games' pieces lie,
// clicking at each (a press on a piece picks it up, the next one puts it down), and drags across.
void MoveAndClickAround(PlayScript& script) {
    const ScreenPoint points[] = {{683, 384}, {60, 520},  {2, 2},    {1363, 765},
                                  {170, 520}, {700, 100}, {683, 384}};
    for (const ScreenPoint& point : points)
        script.After(3, "clicks at " + std::to_string(point.x) + "," + std::to_string(point.y),
                     [point](SteppedWindow& w) { w.Click(point.x, point.y); });
    script.After(3, "drags across", [](SteppedWindow& w) { w.Drag(300, 300, 1000, 420); });
    script.After(30, "looks on");
}

} // namespace

TEST(DamagedHitAreas, DialogsAndGamesOnThemGoOnAndEndNormally) {
    for (const Screen& screen : kScreens)
        for (const HitArea& area : kAreas) {
            SCOPED_TRACE(std::string(screen.scene) + ", an area " + area.what);
            TestGame game("room_hall");
            game.AddPlayer("Ann").tutorial = 0; // no tips over the screens
            game.AddTable("font", FontTable());
            game.AddTable("interface", kInterfaceTable);
            SceneWriter room;
            room.Scen(ScenePathOf("room_hall")).Show(1);
            if (screen.opening)
                room.Evnt({{"1", screen.opening}});
            game.AddScene("room_hall", room.Done().Bytes());
            screen.add(game, area.rect);

            PlayScript script;
            const std::string name = screen.scene;
            script.Then("opens " + name, [name] { return Ready(name.c_str()); });
            MoveAndClickAround(script);
            if (screen.finish)
                screen.finish(script, area.rect);
            EXPECT_EQ(game.Run(std::ref(script)), 0);
            EXPECT_TRUE(script.Finished()) << "stalled where it " << script.Stalled();
        }
}

// A close-up whose picture the damaged file puts at the far end of the int range: a click beside it closes
// the close-up, as a click beside any close-up does, and nothing overflows on the way.
TEST(DamagedHitAreas, AClickBesideACloseUpWhosePictureLiesAtTheEndOfTheRangeClosesIt) {
    TestGame game("room_hall");
    game.AddPlayer("Ann").tutorial = 0;
    game.AddScene("room_hall", SceneWriter()
                                   .Scen(ScenePathOf("room_hall"))
                                   .Show(1)
                                   .Evnt({{"1", "scene open room_closeup"}})
                                   .Done()
                                   .Bytes());
    ObjectRecord closer;
    closer.name = "closer";
    closer.label = "closeup_close";
    closer.left = 1300, closer.top = 0, closer.right = 1366, closer.bottom = 60, closer.z = 100;
    closer.action = "scene close";
    game.AddScene("room_closeup",
                  SceneWriter()
                      .Scen(ScenePathOf("room_closeup"))
                      .Show(0)
                      .Object(Art(game, "scenes\\room\\closeup_back.png", "", RECT{}, 2147483520.0f, 100))
                      .Object(Art(game, "scenes\\room\\closeup_border.png", "", RECT{}))
                      .Object(ObjectWriter::HotSpot(closer))
                      .Done()
                      .Bytes());
    game.AddImage("scenes\\room\\closeup_back.png", 200, 200); // reaching past the range's end

    PlayScript script;
    script.Then(
        "the close-up", [] { return Ready("room_closeup"); }, [](SteppedWindow& w) { w.Click(700, 400); });
    script.Then("a click beside it closes it", [] { return Ready("room_hall"); });
    EXPECT_EQ(game.Run(std::ref(script)), 0);
    EXPECT_TRUE(script.Finished()) << "stalled where it " << script.Stalled();
}

// Pieces a damaged file puts far beyond the int range, in the games that keep their pieces' corners and
// starting places as whole numbers: the games open and take the player's clicks, and nothing is converted
// out of range on the way.
TEST(DamagedHitAreas, PiecesPlacedBeyondTheIntRangeAreKeptInIt) {
    const RECT board{100, 60, 644, 604};
    for (const char* scene : {"puz_packing", "puz_stacking"}) {
        SCOPED_TRACE(scene);
        TestGame game("room_hall");
        game.AddPlayer("Ann").tutorial = 0;
        game.AddScene("room_hall", SceneWriter()
                                       .Scen(ScenePathOf("room_hall"))
                                       .Show(1)
                                       .Evnt({{"1", std::string("scene open ") + scene}})
                                       .Done()
                                       .Bytes());
        const bool packing = std::string(scene) == "puz_packing";
        SceneWriter writer = Dialog(scene, packing ? "puz_pack" : "puz_stack");
        writer.Object(Art(game, "scenes\\puz\\grid.png", "game_grid", board));
        if (packing) {
            writer.Object(Art(game, "scenes\\puz\\pile.png", "game_pile", RECT{700, 400, 1300, 700}));
            const char* const items[] = {"Suit", "Pants",         "HairGel",   "Shoes",
                                         "Tie",  "ShoePolishKit", "Cufflings", "PocketWatch",
                                         "Comb", "Razor",         "Toothbrush"};
            for (const char* item : items)
                for (const std::string suffix : {"", "_drag"})
                    writer.Object(Art(game, "scenes\\puz\\" + std::string(item) + suffix + ".png",
                                      item + suffix, RECT{}, 3e9f, -3e9f));
        } else {
            for (int i = 1; i <= CAppPuzzleStack::kPieceCount; ++i)
                for (const char* look : {"Luggage_", "Luggage_outline_"})
                    writer.Object(Art(game, "scenes\\puz\\" + std::string(look) + std::to_string(i) + ".png",
                                      "", RECT{}, 3e9f, -3e9f));
        }
        game.AddScene(scene, writer.Done().Bytes());

        PlayScript script;
        const std::string name = scene;
        script.Then("opens " + name, [name] { return Ready(name.c_str()); });
        MoveAndClickAround(script);
        EXPECT_EQ(game.Run(std::ref(script)), 0);
        EXPECT_TRUE(script.Finished()) << "stalled where it " << script.Stalled();
    }
}
