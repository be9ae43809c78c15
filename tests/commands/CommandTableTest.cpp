/*
 * Table-driven checks of the script interpreter's verbs. Each case builds a fresh Hall and may
 * adjust it first. It then runs one line on the main interpreter, with or without "door" as this,
 * and compares one Probe string and whether the interpreter went idle. Hall owns a
 * CommandTestWorld, opens a one-scene room, adds named objects of each kind and sets the meters
 * and the held item. Probe flattens whatever a verb touched into one line of text, so every case
 * is a plain string compare. The later tests cover services removed and restored around a run,
 * when a screen fade is skipped, and completion passing between commands. They also cover an
 * animation left to a later play, and a private interpreter that main-only targets never serve.
 */
#include "CommandTestWorld.h"

#include "platform/GameWindow.h"
#include "scene/ObjAnim.h"
#include "scene/ObjParticles.h"
#include "scene/ObjectTable.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "sys/HeadlessWindow.h"

#include "support/SceneWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Writes into a 256-byte buffer: vsnprintf cuts longer output short, so every probe line must stay
// under 255 characters. The format attribute lets the compiler check each call's arguments against
// its format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Divides by kDegToRad and rounds to a whole number, so a probe prints "-270" rather than a value
// carrying float noise from the radian round trip.
float Degrees(float radians) {
    return std::round(radians / kDegToRad);
}

// The hall, with a plain overlay screen, and objects of every kind the verbs look for: "door" at (100,
// 200) with its pivots at (7, 8) and (300, 400) and a hit area (100,200)-(140,260), "trapdoor" and "lamp",
// a hidden "thistle", the frame animation "anim", the particle system "smoke" and the path "track" through
// (10,20), (30,40) and (50,60). The bar's meters stand at 60 (hint) and 40 (skip), the lamp is in the
// bar and on the cursor, and a window is open.
class Hall {
public:
    // The order matters here. The scene and the sound must be added before Mount reads the packs.
    // The scene can only open after Mount, and g_pCurrentScene is read only once OpenScene has set
    // it.
    Hall() {
        world.AddScene("room_hall", SceneWriter().Scen("room_hall").Show(1).Puzz("plain").Done().Bytes());
        world.AddSound("sounds\\hint.ogg");
        world.Mount();
        world.manager.OpenScene("room_hall", "", false, false);
        scene = g_pCurrentScene;
        // The door's numbers feed the expected strings. The short rotate and scale forms use pivot
        // 0 (7,8), and the long forms with null coordinates fall back to pivot 1 (300,400). The
        // hit area's centre is what "take" uses when "door" is this.
        door = Add("door", ObjTag::Sprite);
        door->m_vPos = Vec3{100, 200, 5};
        door->m_vPivot[0] = Vec3{7, 8, 0};
        door->m_vPivot[1] = Vec3{300, 400, 0};
        door->m_rcHit = RECT{100, 200, 140, 260};
        Add("trapdoor", ObjTag::Sprite);
        Add("thistle", ObjTag::Sprite)->Hide();
        Add("lamp", ObjTag::Sprite);
        static_cast<CObjAnim*>(Add("anim", ObjTag::Anim))->m_nLoops = 1; // a play of one pass
        Add("smoke", ObjTag::Particles);
        Add("track", ObjTag::Path)->m_points = {{10, 20}, {30, 40}, {50, 60}};
        // The meters are set apart so each reset shows which one it cleared: "hint reset" gives "0
        // 40", and the skip resets give "60 0".
        world.bar->m_fHintCharge = 60;
        world.bar->m_fSkipCharge = 40;
        // The lamp is held at the start, so "use lamp" can show the held slot emptied and the lamp
        // moved to the consumed slot.
        world.bar->m_pHeldItem = world.bar->FindItem("lamp");
        // g_hWnd is non-null only while the window is open, which lets the "window" probe tell
        // whether "quit" closed it.
        window.Open(sys::WindowSettings{});
        g_hWnd = &window;
    }
    // Clears the global before the member window is destroyed, so nothing is left pointing at it.
    ~Hall() { g_hWnd = nullptr; }

    // Each object is made in the scene's own object table. Its name is copied with snprintf, which
    // cuts it to the field's size, and it is shown, so only "thistle" starts hidden.
    CObj* Add(const char* name, int32_t tag) {
        CObj* object = scene->GetObjects()->CreateObject(tag);
        std::snprintf(object->m_szName, sizeof object->m_szName, "%s", name);
        object->Show();
        return object;
    }
    CObj* Object(const char* name) const { return scene->FindObject(name); }
    // Names the loop a tween will report to: null is "none", the world's loop is "main", and any
    // other loop is "private". Only the private-interpreter test produces the last one.
    std::string Listener(const CEventLoop* loop) const {
        return !loop ? "none" : loop == &world.loop ? "main" : "private";
    }

    // What the tests look at, each as one line of text ("" when there is nothing to say).
    std::string Probe(const std::string& what) {
        // Each branch returns "" when its tween or state is inactive. The rotate and scale
        // branches look at channel 0 before channel 1 and return the first active channel.
        CObj& d = *door;
        if (what == "door.move")
            return d.m_bMoveActive
                       ? Format("%g,%g in %g bend %g %s", d.m_vMoveEnd.x, d.m_vMoveEnd.y, d.m_fMoveTimeLeft,
                                d.m_fMoveBend, Listener(d.m_pTweenLoop).c_str())
                       : "";
        if (what == "door.rotate")
            for (int ch : {0, 1})
                if (d.m_rotation[ch].active)
                    return Format("ch%d %s to %g about %g,%g in %g %s", ch,
                                  d.m_rotation[ch].clockwise ? "cw" : "ccw", Degrees(d.m_rotation[ch].end),
                                  d.m_vPivot[ch].x, d.m_vPivot[ch].y, d.m_rotation[ch].duration,
                                  Listener(d.m_pTweenLoop).c_str());
        if (what == "door.scale")
            for (int ch : {0, 1})
                if (d.m_scaleTween[ch].active)
                    return Format("ch%d to %g,%g about %g,%g in %g %s", ch, d.m_scaleTween[ch].end.x,
                                  d.m_scaleTween[ch].end.y, d.m_vPivot[ch].x, d.m_vPivot[ch].y,
                                  d.m_scaleTween[ch].duration, Listener(d.m_pTweenLoop).c_str());
        if (what == "door.fade")
            return d.m_bFadeActive ? Format("to %g in %g %s", d.m_fFadeTarget, d.m_fFadeDuration,
                                            Listener(d.m_pTweenLoop).c_str())
                                   : "";
        if (what == "door.diffuse")
            return d.m_bDiffuseActive ? Format("to %g %g %g %g in %g %s", d.m_DiffuseTarget.r,
                                               d.m_DiffuseTarget.g, d.m_DiffuseTarget.b, d.m_DiffuseTarget.a,
                                               d.m_fDiffuseDuration, Listener(d.m_pTweenLoop).c_str())
                                      : "";
        if (what == "door.path")
            return d.m_bPathActive ? Format("to %g,%g in %g %s %zu points %s", d.m_vPathEnd.x, d.m_vPathEnd.y,
                                            d.m_fPathTimeLeft, d.m_bPathCurve ? "curve" : "straight",
                                            d.m_pathPoints.size(), Listener(d.m_pTweenLoop).c_str())
                                   : "";
        // Reads the zoom through its mode and channel 0's current scale: zooming in starts from a
        // tiny scale (0.001), and zooming out starts from 1.
        if (what == "door.zoom")
            return d.m_nZoomMode
                       ? Format("mode %d from %g %s %s", d.m_nZoomMode, d.m_vScale[0].x,
                                d.IsVisible() ? "shown" : "hidden", Listener(d.m_pTweenLoop).c_str())
                       : "";
        if (what == "shown")
            return Format("door %d trapdoor %d thistle %d", d.IsVisible(), Object("trapdoor")->IsVisible(),
                          Object("thistle")->IsVisible());
        if (what == "anim")
            return "reports to " + Listener(Object("anim")->m_pTweenLoop);
        if (what == "smoke")
            return static_cast<const CObjParticles*>(Object("smoke"))->IsPaused() ? "paused" : "running";
        if (what == "ui")
            return Format("fade %d alpha %g %s letterbox %d", world.ui.m_nFadeMode, world.ui.m_fFadeAlpha,
                          world.ui.m_bFadeWhite ? "white" : "black", world.ui.GetLetterboxState());
        if (what == "shake")
            return scene->IsShaking() ? "shaking" : "";
        if (what == "meters")
            return Format("%g %g", world.bar->m_fHintCharge, world.bar->m_fSkipCharge);
        // Joins the effect sounds with single spaces, so no sound gives "".
        if (what == "sounds") {
            std::string names;
            for (const std::string& name : world.Sounds())
                names += (names.empty() ? "" : " ") + name;
            return names;
        }
        // Gives the flying item's name and the point where its flight begins, or "" when nothing
        // is in flight.
        if (what == "flight") {
            const InventoryItem* item = world.bar->GetFlightItem();
            const CAppInventory::Point from = world.bar->GetFlightStart();
            return item ? Format("%s from %d,%d", item->name, from.x, from.y) : "";
        }
        // Lists each bar item as name, state and parts mask, then the held and consumed items,
        // with "-" for none. One string covers take, use, unuse and clear.
        if (what == "items") {
            std::string items;
            for (const InventoryItem* item : world.bar->Items())
                items += Format("%s%s %d mask %u", items.empty() ? "" : ", ", item->name, item->state,
                                unsigned(item->partsMask));
            const InventoryItem* held = world.bar->m_pHeldItem;
            const InventoryItem* used = world.bar->GetConsumedItem();
            return items + Format("; held %s; used %s", held ? held->name : "-", used ? used->name : "-");
        }
        if (what == "overlay")
            return Format("win %d solved %d", scene->GetPuzzle()->GetWinState(),
                          scene->GetPuzzle()->IsSolved());
        if (what == "dialogue") {
            const DialogueLine* line = world.box->GetCurrentLine();
            return world.box->IsActive() && line
                       ? Format("%s %s", line->conversationId, world.box->IsTalkMode() ? "talk" : "text")
                       : "";
        }
        if (what == "tutorial")
            return world.tutorial->IsActive() ? world.tutorial->GetCurrentPage()->key : "";
        if (what == "scenes")
            return Format("fade %d", world.manager.GetFadeState());
        if (what == "window")
            return g_hWnd ? "open" : "closed";
        // A probe name with no branch fails the running test at once, instead of passing as "".
        ADD_FAILURE() << "no probe " << what;
        return {};
    }

    // world is declared first, so the services exist when the constructor body opens the scene,
    // and it is destroyed last, after the window and the raw pointers.
    CommandTestWorld world;
    CScene* scene = nullptr;
    CObj* door = nullptr;
    sys::HeadlessWindow window;
};

// One row of the table. before runs on the new Hall before the line, to set up a state that the
// Hall constructor does not make.
struct CommandCase {
    const char* line;
    bool withThis;     // the line runs with "door" as this
    const char* probe; // what it changes
    std::string expected;
    bool atOnce; // the interpreter is idle after the update that started the line

    std::function<void(Hall&)> before = nullptr;
};

// Named booleans that keep the table rows readable.
constexpr bool kThis = true;
constexpr bool kNoThis = false;
constexpr bool kAtOnce = true;
constexpr bool kWaits = false;

// Worked examples. "move door null 20 0 0.5" keeps x at 100. The relative "5 null" gives 100+5 and
// 200+0. "ccw 90" from 0 goes to 90-360 = -270. Taking with "door" as this starts at the hit
// centre (120,230) less 128, which is -8,102, and "100 200" gives -28,72. "track" has 3 points,
// and doubling both ends gives 5. "fade out null 999" stops at 255. A plain "fade out" on the
// already black screen completes at once.
const CommandCase kCases[] = {
    // Moves: missing coordinates keep the position (0 for a relative move); a sixth word replaces the bend.
    {"move door 10 20 1.5", kNoThis, "door.move", "10,20 in 1.5 bend 0 main", kWaits},
    {"movea door 10 20 1.5", kNoThis, "door.move", "10,20 in 1.5 bend 0 none", kAtOnce},
    {"move door null 20 0 0.5", kNoThis, "door.move", "100,20 in 0 bend 0.5 main", kWaits},
    {"move door 5 null 1 rel 0.25", kNoThis, "door.move", "105,200 in 1 bend 0.25 main", kWaits},
    {"move door 5 6 1 0.1 0.75", kNoThis, "door.move", "5,6 in 1 bend 0.75 main", kWaits},
    {"move this 1 2 3", kThis, "door.move", "1,2 in 3 bend 0 main", kWaits},
    {"move nobody 1 2 3", kNoThis, "door.move", "", kAtOnce},
    // Rotation: short form on channel 0 about the object's pivot; long form (word 5 or 6) on channel 1.
    // Counter-clockwise to an angle above the start goes round through 360 less.
    {"rotate door ccw 90 2", kNoThis, "door.rotate", "ch0 ccw to -270 about 7,8 in 2 main", kWaits},
    {"rotate door cw 45 10 20 3", kNoThis, "door.rotate", "ch1 cw to 45 about 10,20 in 3 main", kWaits},
    {"rotatea door cw 45 null null 3", kNoThis, "door.rotate", "ch1 cw to 45 about 300,400 in 3 none",
     kAtOnce},
    {"rotate door any 30 12 34", kNoThis, "door.rotate", "ch1 cw to 30 about 12,34 in 0 main", kWaits},
    {"scale door 2 3 1", kNoThis, "door.scale", "ch0 to 2,3 about 7,8 in 1 main", kWaits},
    {"scale door 2 3 10 20 4", kNoThis, "door.scale", "ch1 to 2,3 about 10,20 in 4 main", kWaits},
    {"scalea door 2 3 null null 4", kNoThis, "door.scale", "ch1 to 2,3 about 300,400 in 4 none", kAtOnce},
    // Every reading of "fade" (the screen is held black here).
    {"fade door 0.5 2", kNoThis, "door.fade", "to 0.5 in 2 main", kWaits},
    {"fadea door 0.5 2", kNoThis, "door.fade", "to 0.5 in 2 none", kAtOnce},
    {"fade in door", kNoThis, "door.fade", "to 1 in 0.5 main", kWaits},
    {"fadea out this", kThis, "door.fade", "to 0 in 0.5 none", kAtOnce},
    {"fade in nobody", kNoThis, "door.fade", "", kAtOnce},
    {"fade in", kNoThis, "ui", "fade 2 alpha 255 black letterbox 0", kWaits},
    {"fade out", kNoThis, "ui", "fade 1 alpha 255 black letterbox 0", kAtOnce},
    {"fade out null 128", kNoThis, "ui", "fade 1 alpha 128 black letterbox 0", kWaits},
    {"fade out null 999", kNoThis, "ui", "fade 1 alpha 255 black letterbox 0", kWaits},
    {"fadea in null", kNoThis, "ui", "fade 2 alpha 255 black letterbox 0", kAtOnce},
    {"fade white", kNoThis, "ui", "fade 1 alpha 255 white letterbox 0", kAtOnce},
    {"fadea black", kNoThis, "ui", "fade 1 alpha 255 black letterbox 0", kAtOnce,
     [](Hall& h) { h.world.ui.m_bFadeWhite = true; }},
    {"fade door in", kNoThis, "door.fade", "", kAtOnce},
    {"diffuse door 1 0.5 0 1 2", kNoThis, "door.diffuse", "to 1 0.5 0 1 in 2 main", kWaits},
    // Paths: the points of a 'PATH' object (the first and last doubled), or none for any other object.
    {"path door track 2", kNoThis, "door.path", "to 50,60 in 2 straight 5 points main", kWaits},
    {"patha door track curve 4", kNoThis, "door.path", "to 50,60 in 4 curve 5 points none", kAtOnce},
    {"path door lamp 2", kNoThis, "door.path", "to 100,200 in 0 straight 0 points main", kWaits},
    {"zoom in door", kNoThis, "door.zoom", "mode 2 from 0.001 shown main", kWaits},
    {"zooma out door", kNoThis, "door.zoom", "mode 1 from 1 shown none", kAtOnce},
    {"zoom in", kNoThis, "door.zoom", "", kAtOnce},
    // The animation keeps this interpreter in both forms.
    {"play anim", kNoThis, "anim", "reports to main", kWaits},
    {"playa anim", kNoThis, "anim", "reports to main", kAtOnce},
    {"play this", kNoThis, "anim", "reports to none", kAtOnce},
    {"play door", kNoThis, "anim", "reports to none", kAtOnce},
    // "hide this" never looks "this" up by name; "show this" always does.
    {"hide this", kNoThis, "shown", "door 1 trapdoor 1 thistle 0", kAtOnce},
    {"hide this", kThis, "shown", "door 0 trapdoor 1 thistle 0", kAtOnce},
    {"hide door 1", kNoThis, "shown", "door 1 trapdoor 0 thistle 0", kAtOnce},
    {"show this", kThis, "shown", "door 1 trapdoor 1 thistle 1", kAtOnce},
    {"pause particles smoke", kNoThis, "smoke", "paused", kAtOnce},
    {"resume particles smoke", kNoThis, "smoke", "running", kAtOnce,
     [](Hall& h) { static_cast<CObjParticles*>(h.Object("smoke"))->Pause(); }},
    {"pause movie door", kNoThis, "shown", "door 1 trapdoor 1 thistle 0", kAtOnce},
    {"letterbox in", kNoThis, "ui", "fade 1 alpha 255 black letterbox 1", kWaits},
    {"letterboxa out", kNoThis, "ui", "fade 1 alpha 255 black letterbox 3", kAtOnce},
    {"letterbox on", kNoThis, "ui", "fade 1 alpha 255 black letterbox 2", kAtOnce},
    {"letterbox off", kNoThis, "ui", "fade 1 alpha 255 black letterbox 0", kAtOnce,
     [](Hall& h) { h.world.ui.SetLetterbox(2); }},
    {"letterbox sideways", kNoThis, "ui", "fade 1 alpha 255 black letterbox 0", kAtOnce},
    {"shake 1 10", kNoThis, "shake", "shaking", kWaits},
    {"shakea 1 10 all", kNoThis, "shake", "shaking", kAtOnce},
    {"hint reset", kNoThis, "meters", "0 40", kAtOnce},
    {"hint door ring", kNoThis, "sounds", "sounds\\hint.ogg", kAtOnce},
    {"hint hog", kNoThis, "sounds", "", kAtOnce}, // the plain overlay has no hint object
    {"hint nobody", kNoThis, "sounds", "", kAtOnce},
    {"movie intro noskip", kNoThis, "scenes", "fade 1", kWaits},
    {"movie", kNoThis, "scenes", "fade 0", kAtOnce},
    // Take: from the screen centre, the this object's centre, or given coordinates (the flight starts with
    // the icon's top left there, 128 up and left); a part; no flight.
    {"take key", kNoThis, "flight", "key from 555,256", kWaits},
    {"take key", kThis, "flight", "key from -8,102", kWaits},
    {"take key 100 200", kNoThis, "flight", "key from -28,72", kWaits},
    {"take key 2 noshow", kNoThis, "items", "key 2 mask 2, lamp 1 mask 1; held lamp; used -", kAtOnce},
    {"take key noshow", kNoThis, "items", "key 2 mask 1, lamp 1 mask 1; held lamp; used -", kAtOnce},
    {"take lamp", kNoThis, "flight", "", kAtOnce},
    {"use lamp", kNoThis, "items", "key 0 mask 0, lamp 1 mask 1; held -; used lamp", kAtOnce},
    {"unuse lamp", kNoThis, "items", "key 0 mask 0, lamp 0 mask 1; held -; used -", kAtOnce},
    {"clear", kNoThis, "items", "key 0 mask 0, lamp 1 mask 1; held -; used -", kAtOnce},
    {"action inv skip", kNoThis, "meters", "60 0", kAtOnce},
    {"action win now", kNoThis, "overlay", "win 1 solved 0", kAtOnce},
    {"find ring", kNoThis, "overlay", "win 0 solved 0", kAtOnce},
    {"skip", kNoThis, "overlay", "win 0 solved 1", kWaits}, // the win queues its "skip reset"
    {"skip reset", kNoThis, "meters", "60 0", kAtOnce},
    // Conversations: talk mode, a random pick (a count of 0 picks the first), unknown ids.
    {"conv intro", kNoThis, "dialogue", "intro text", kWaits},
    {"conv intro show 3", kNoThis, "dialogue", "intro talk", kWaits},
    {"conv intro rand 0", kNoThis, "dialogue", "intro1 text", kWaits},
    {"conv intro show rand 1", kNoThis, "dialogue", "intro1 talk", kWaits},
    {"conv nobody", kNoThis, "dialogue", "", kAtOnce},
    {"tutorial tip_door", kNoThis, "tutorial", "tip_door", kWaits},
    {"tutorial tip_door force", kNoThis, "tutorial", "tip_door", kWaits},
    {"tutorial tip_door instruct force", kNoThis, "tutorial", "", kAtOnce},
    {"waitfor take", kNoThis, "tutorial", "", kAtOnce},
    {"waitfor tutorial", kNoThis, "tutorial", "", kAtOnce},
    {"waitfor movieobj", kNoThis, "tutorial", "", kWaits},
    {"waitfor godot", kNoThis, "tutorial", "", kAtOnce},
    {"wait 2", kNoThis, "tutorial", "", kWaits},
    {"wait 2 click", kNoThis, "tutorial", "", kWaits},
    {"scene sideways", kNoThis, "scenes", "fade 0", kAtOnce},
    {"scene open room_missing", kNoThis, "scenes", "fade 0", kAtOnce},
    {"quit", kNoThis, "window", "closed", kAtOnce},
    {"nop", kNoThis, "window", "open", kAtOnce},
    {"frobnicate now", kNoThis, "window", "open", kAtOnce},
};

// Each row gets its own Hall, so no case sees the state another left behind. SCOPED_TRACE tags any
// failure with the row's line.
TEST(CommandTableTest, EachCommandReachesItsTargetAndCompletesAsItShould) {
    for (const CommandCase& row : kCases) {
        SCOPED_TRACE(std::string(row.line) + (row.withThis ? " (this: door)" : ""));
        Hall hall;
        if (row.before)
            row.before(hall);
        // Run starts the first command with a zero-length update, so the probe sees what the
        // command set up before any time passes.
        hall.world.Run(row.line, row.withThis ? hall.door : nullptr);
        EXPECT_EQ(hall.Probe(row.probe), row.expected);
        // atOnce means idle, so it is compared with the negated IsBusy.
        EXPECT_EQ(!hall.world.loop.IsBusy(), row.atOnce);
    }
}

// Without the singleton a verb reaches, the command completes at once and says so.
TEST(CommandTableTest, TargetsThatDoNotExistCompleteAtOnceAndSaySo) {
    // Each lambda removes one service that the verb reaches, either by nulling a global or by
    // resetting the world's pointer.
    const struct {
        const char* line;
        std::function<void(Hall&)> without;
    } cases[] = {
        {"fade in", [](Hall&) { g_pInterface = nullptr; }},
        {"letterbox in", [](Hall&) { g_pInterface = nullptr; }},
        {"take key", [](Hall& h) { h.world.bar.reset(); }},
        {"conv intro", [](Hall& h) { h.world.box.reset(); }},
        {"tutorial tip_door", [](Hall& h) { h.world.tutorial.reset(); }},
        {"scene open room_hall", [](Hall&) { g_pSceneManager = nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Hall hall;
        // The globals are saved before the lambda nulls them. They are restored at the end of the
        // loop body, before the Hall is destroyed, so the world's teardown and the next Hall see
        // them again.
        CInterface* ui = g_pInterface;
        CSceneManager* scenes = g_pSceneManager;
        c.without(hall);
        // The log is cleared after setup, so "done at once" can only come from this line.
        hall.world.log.Clear();
        hall.world.Run(c.line);
        EXPECT_FALSE(hall.world.loop.IsBusy());
        EXPECT_TRUE(hall.world.LogHas("done at once"));
        g_pInterface = ui;
        g_pSceneManager = scenes;
    }
}

TEST(CommandTableTest, FadeInOrOutSkipsOnlyAScreenThatIsAlreadySo) {
    struct FadeCase {
        short mode;
        float alpha;
        const char* line;
        bool starts;
    };
    // Mode 0 at alpha 0 is taken as already faded in, and mode 1 at 255 as already out. A plain
    // "in" or "out" is skipped only in those states. A null third word, or a partial alpha such as
    // 128, still starts the fade.
    const FadeCase cases[] = {
        {0, 0, "fade in", false},   {0, 0, "fade in null", true}, {0, 0, "fade out", true},
        {1, 128, "fade out", true}, {1, 255, "fade out", false},  {1, 255, "fade out null", true},
        {2, 255, "fade in", true},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.line + std::string(" at mode ") + std::to_string(c.mode) + " alpha " +
                     std::to_string(c.alpha));
        Hall hall;
        hall.world.ui.m_nFadeMode = c.mode;
        hall.world.ui.m_fFadeAlpha = c.alpha;
        hall.world.Run(c.line);
        // A fade counts as started only when the interface has a positive rate and a nonzero mode.
        // The interpreter must wait exactly when that holds.
        EXPECT_EQ(hall.world.ui.GetFadeRate() > 0 && hall.world.ui.m_nFadeMode != 0, c.starts);
        EXPECT_EQ(hall.world.loop.IsBusy(), c.starts);
    }
}

// The screen fade started by "fadea" reports "fade" to the interpreter that started it when it ends; a fade
// of an object waiting on that interpreter then completes with it.
TEST(CommandTableTest, AScreenFadeStartedByFadeaCompletesAFadeRunningWhenItEnds) {
    Hall hall;
    // The screen starts clear, so "fadea out null" is not skipped. It starts the screen fade
    // without waiting, and the zero update then moves on to the door's fade.
    hall.world.ui.m_nFadeMode = 0;
    hall.world.ui.m_fFadeAlpha = 0;
    hall.world.Run("fadea out null, fade in door");
    hall.world.loop.Update(0);
    ASSERT_TRUE(hall.world.loop.IsCurrentCommand("fade", "in", "door"));
    hall.world.ui.Update(0.5f); // the screen is black before the door has faded in
    EXPECT_FALSE(hall.world.loop.IsBusy());
}

TEST(CommandTableTest, PlayaLeavesTheAnimationToCompleteALaterPlay) {
    Hall hall;
    // Even though it does not wait, playa points the animation's reports at the main loop. A later
    // "play" can then be completed by that same report.
    auto* anim = static_cast<CObjAnim*>(hall.Object("anim"));
    hall.world.Run("playa anim, play anim");
    EXPECT_EQ(anim->m_pTweenLoop, &hall.world.loop);
    hall.world.loop.Update(0);
    ASSERT_TRUE(hall.world.loop.IsCurrentCommand("play"));
    // The play ends (an animation without pictures runs its frames out at once): it reports "play".
    for (int i = 0; i < 10 && hall.world.loop.IsBusy(); ++i)
        anim->Update(0.1f);
    EXPECT_FALSE(hall.world.loop.IsBusy());
}

TEST(CommandTableTest, MainOnlyTargetsLeaveAPrivateInterpreterWaitingAndLogIt) {
    Hall hall;
    // A second loop stands for a dialogue line's interpreter. The assert makes sure it is not the
    // global main one.
    CEventLoop dialogueLine;
    ASSERT_EQ(g_pEventLoop, &hall.world.loop);
    // Shaking, waiting for a movie object and starting a movie each reach only the main
    // interpreter. Run from the private loop, each leaves that loop busy and writes a log line.
    for (const char* line : {"shake 1 5", "waitfor movieobj", "movie intro"}) {
        SCOPED_TRACE(line);
        hall.world.log.Clear();
        // Events are cleared between lines so each one starts on an empty loop.
        dialogueLine.ClearEvents();
        dialogueLine.RunScript(line, nullptr);
        dialogueLine.Update(0);
        EXPECT_TRUE(dialogueLine.IsBusy());
        EXPECT_TRUE(hall.world.LogHas("private interpreter"));
    }
    // A tween reports to the interpreter it was given, private or not.
    dialogueLine.ClearEvents();
    dialogueLine.RunScript("move door 1 2 3", nullptr);
    dialogueLine.Update(0);
    EXPECT_EQ(hall.Probe("door.move"), "1,2 in 3 bend 0 private");
}

} // namespace
