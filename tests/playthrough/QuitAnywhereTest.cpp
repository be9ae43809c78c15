#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/BottleShelves.h"
#include "support/GameLooks.h"
#include "support/InterpreterLog.h"
#include "support/SampleGame.h"
#include "support/SamplePlay.h"
#include "support/SteppedWindow.h"
#include "support/TempDir.h"

#include "app/WinMain.h"
#include "core/InventoryItem.h"
#include "core/NodeInfo.h"
#include "core/NodeRecords.h"
#include "core/ProfileRecord.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/SoundDevice.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/Movie.h"
#include "ui/PuzzleHog.h"
#include "ui/Tutorial.h"

// The sample chapter's winning path, cut into stages, each a player's action and the scripts it starts, up
// to where all is settled. In each stage the player quits at every moment that matters (right after each
// command an interpreter starts, right before each input, and on either side of each frame that changed the
// profile), starts again on the same save folder through the entry point, and finishes the stage. What the
// quit saved must be a state the game settles in (the stage's start, its end, or a settled state between),
// and the stage must end as it did without the quit: nothing lost, nothing doubled.
namespace {

using sys::Event;
using sys::EventType;

// Thirty frames a second in the stage under test; on the way to it, where no quit falls, a tenth of a
// second a frame, so that the waits, the fades and the take flights pass in few frames.
constexpr int kFrameMilliseconds = 33;
constexpr int kWayFrameMilliseconds = 100;
// A session ends within this many frames, and a player who has nothing to do for this many frames is stuck.
constexpr int kSessionFrames = 6000;
constexpr int kStuckFrames = 300;
// Frames a move waits for, so that the game has taken its input before the next move is looked for.
constexpr int kSettleFrames = 3;
// Frames the stage's goal must hold, all settled, before the stage is done.
constexpr int kGoalFrames = 3;
constexpr int kUsedUp = 99;

bool Tagged(const char* tag) {
    return g_pNodeInfo && g_pNodeInfo->GetNodeTag(tag) > 0;
}

// The names of the tags by their slot in the profile, as the running game's node data gives them.
std::map<int, std::string>& TagNames() {
    static std::map<int, std::string> names;
    if (g_pNodeInfo && names.empty())
        for (const auto& tag : g_pNodeInfo->m_tags)
            names[tag->index] = tag->name;
    return names;
}

int SavedTag(const ProfileRecord& profile, const std::string& name) {
    for (const auto& [slot, tag] : TagNames())
        if (tag == name)
            return profile.tags[slot];
    ADD_FAILURE() << "no tag " << name;
    return -1;
}

bool Holding(const char* item) {
    return g_pInventory && g_pInventory->m_pHeldItem && g_pInventory->m_pHeldItem == BarItem(item);
}

bool Has(const char* item, int16_t part = 0) {
    return g_pInventory && g_pInventory->HasItem(item, part);
}

bool AnyTip() {
    return g_pTutorial && g_pTutorial->IsActive() && g_pTutorial->GetPage() >= 0 &&
           g_pTutorial->GetAlpha() >= 255.0f;
}

CMovie* Movie() {
    return g_pCurrentScene ? dynamic_cast<CMovie*>(g_pCurrentScene->GetMovie()) : nullptr;
}

// Nothing the player started is under way: no script, conversation or tip, no take flight, no used thing
// fading from the bar, no scene fading in.
bool Settled() {
    return !CState::IsScriptInFlight() && Idle() && FlightOver() && !Bar()->GetConsumedItem() &&
           !(g_pTutorial && g_pTutorial->IsActive()) && !(g_pDialogue && g_pDialogue->IsActive());
}

// The profile record holds nothing half done: no script is in flight, and a thing being used up is held as
// used up already, though it still fades from the bar.
bool Whole() {
    const InventoryItem* consumed = g_pInventory ? g_pInventory->GetConsumedItem() : nullptr;
    return g_pState && !CState::IsScriptInFlight() &&
           (!consumed || g_pState->GetCurrentProfile().itemStates[consumed->index] == kUsedUp);
}

void ClickMiddle(SteppedWindow& w, const RECT& rect) {
    w.Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// A conversation goes on with a click on its line.
void ClickLine(SteppedWindow& w) {
    ClickMiddle(w, g_pDialogue->GetTextRect());
}

int Misplaced(const std::vector<int>& order) {
    int misplaced = 0;
    for (int place = 0; place < kBottles; ++place)
        misplaced += order[place] != place;
    return misplaced;
}

// The listed thing of that label, when it lies in the open.
CObj* ListedInTheOpen(const std::string& label) {
    for (const std::string& listed : ListedLabels())
        if (listed == label) {
            CObj* item = FindLabelled(label);
            return item && item->IsVisible() && item->m_fAlpha >= 1.0f && Hog()->IsListed(item) ? item
                                                                                                : nullptr;
        }
    return nullptr;
}

// What the player does next when its condition holds; a move made once per session at most when `once`.
struct Move {
    std::string what;
    std::function<bool()> when;
    std::function<void(SteppedWindow&)> act;
    bool once = false;
};

// A part of the chapter: the moves that take the player from wherever a start puts them to the goal. A stage
// is quit-tested (in that many parts, run apart) unless it only brings the game to where the next one starts.
struct Stage {
    std::string name;
    std::vector<Move> moves;
    std::function<bool()> goal;
    int parts = 1;
    // What must hold of the profile saved at the stage's end, however it was reached.
    std::function<void(const ProfileRecord&)> expectAtEnd = nullptr;
};

constexpr int kNotTested = 0;

// From the start of the program to the game: the splash's logos, and "Play" in the main menu.
const std::vector<Move>& WayIn() {
    static const std::vector<Move> moves = {
        {"the splash",
         [] {
             return InScene("menu_splash") && g_pInterface && g_pInterface->IsNotFading() &&
                    !CState::IsScriptInFlight();
         },
         [](SteppedWindow& w) { Key(w, ' '); }},
        {"Play",
         [] { return Ready("menu_main") && Shows(g_pCurrentScene->GetTextManager(), "Welcome, Ada"); },
         [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("menu_play"))); }},
    };
    return moves;
}

// A tip's page that points at something goes on with a click there (which also acts on it); any other
// with a click on its text.
const Move kTurnTip{"follows the tip", AnyTip, [](SteppedWindow& w) {
                        const TutorialEntry* page = g_pTutorial->GetCurrentPage();
                        if (page->hasTarget)
                            ClickMiddle(w, page->target);
                        else
                            ClickTip(w);
                    }};
const Move kReadLine{"reads the line", DialogueShown, ClickLine};

// The hidden-object scene's cloth, cleared with the brush: the brush picked up, then put on the cloth.
std::vector<Move> ClearTheCloth() {
    return {
        {"picks up the brush",
         [] {
             return Idle() && Hog() && Find("cloth") && Find("cloth")->IsVisible() && !Hog()->GetDragged();
         },
         [](SteppedWindow& w) {
             ScreenPoint brush = CentreOf(Find("brush"));
             w.Push(w.MouseEvent(EventType::MouseMove, brush.x, brush.y));
             w.Push(w.MouseEvent(EventType::LButtonDown, brush.x, brush.y));
             w.Push(w.MouseEvent(EventType::LButtonUp, brush.x, brush.y));
         }},
        {"puts it on the cloth",
         [] { return Idle() && Hog() && Hog()->GetDragged() && Hog()->GetDragged() == Find("brush"); },
         [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("cloth"))); }},
    };
}

std::vector<Move> Joined(std::vector<std::vector<Move>> parts) {
    std::vector<Move> moves;
    for (auto& part : parts)
        moves.insert(moves.end(), part.begin(), part.end());
    return moves;
}

// Finds in a hidden-object scene until `leave` things are left on its list; the seal, once its cloth is
// gone, before anything else, so that what is left lies in the open.
Stage FindAllBut(const std::string& name, const char* scene, int16_t leave) {
    const char* seal = "Wax seal";
    return {name,
            Joined({ClearTheCloth(),
                    {{"finds the seal", [seal] { return Idle() && Hog() && ListedInTheOpen(seal); },
                      [seal](SteppedWindow& w) { ClickAt(w, PictureCentreOf(ListedInTheOpen(seal))); }},
                     {"finds something on the list",
                      [scene, leave] {
                          return Ready(scene) && Hog() &&
                                 Hog()->GetFoundCount() < Hog()->GetListLength() - leave;
                      },
                      [](SteppedWindow& w) { FindNext(w); }}}}),
            [scene, leave] {
                return Ready(scene) && Hog() && Hog()->GetFoundCount() == Hog()->GetListLength() - leave;
            },
            kNotTested};
}

Stage LastFind(const std::string& name, const char* door, const char* scene, std::function<bool()> goal) {
    return {name,
            Joined({{kTurnTip},
                    {{"goes through the door", [] { return Ready("room_hall"); },
                      [door](SteppedWindow& w) { ClickAt(w, CentreOf(Find(door))); }}},
                    ClearTheCloth(),
                    {{"finds the last thing", [scene] { return Ready(scene) && Hog(); },
                      [](SteppedWindow& w) { FindNext(w); }}}}),
            std::move(goal)};
}

std::vector<Move> ToTheBottles(std::shared_ptr<BottleSorter> sorter) {
    return {
        {"goes to the hall of puzzles", [] { return Ready("room_hall"); },
         [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_puzzle_hall"))); }},
        {"opens the bottles", [] { return Ready("hall_puzzles") && !Tagged("puz_bar"); },
         [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_place_bottles"))); }},
        {"sorts a bottle", [] { return Ready("puzzle_bottles") && !InOrder(ShelfOrder()); },
         [sorter](SteppedWindow& w) { sorter->ClickNext(w); }},
    };
}

// The winning path. Each call makes fresh stages: some moves keep what they did in the session.
std::vector<Stage> Chapter() {
    auto sorter = std::make_shared<BottleSorter>();
    return {
        {"the first name",
         {{"types a name",
           [] { return Ready("ui_name") && !Shows(g_pCurrentScene->GetTextManager(), "Ada"); },
           [](SteppedWindow& w) {
               Type(w, "Ada");
               ClickAt(w, CentreOf(FindLabelled("mode_expert")));
           }},
          {"confirms it", [] { return Ready("ui_name"); }, [](SteppedWindow& w) { Key(w, 13); }}},
         [] { return Ready("menu_main"); }},
        {"Play: the opening movie, the hall's first entry, the tips question, the keeper, his key and the "
         "desk",
         {{"plays", [] { return Ready("menu_main"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("menu_play"))); }},
          {"skips the movie",
           [] { return Movie() && Movie()->GetSkipRect().right > Movie()->GetSkipRect().left; },
           [](SteppedWindow& w) { ClickMiddle(w, Movie()->GetSkipRect()); }, true},
          kReadLine,
          {"wants tips", [] { return Ready("ui_yesno"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("yes_button"))); }},
          kTurnTip,
          {"talks to the keeper", [] { return Ready("room_hall") && !Tagged("met_keeper"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("keeper_anim"))); }}},
         [] { return (Ready("room_hall") || Ready("room_desk")) && Tagged("met_keeper") && Has("key"); },
         4},
        {"the key on the drawer, the amulet's first piece taken",
         {kTurnTip,
          {"opens the desk", [] { return Ready("room_hall") && !Has("amulet", 1); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_desk"))); }},
          {"picks up the key", [] { return Ready("room_desk") && !Tagged("drawer_open") && !Holding("key"); },
           [](SteppedWindow& w) {
               ScreenPoint slot;
               if (SlotOf("key", slot))
                   ClickAt(w, slot);
           }},
          {"uses it on the drawer", [] { return Ready("room_desk") && Holding("key"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_drawer"))); }},
          {"takes the piece",
           [] { return Ready("room_desk") && Find("amulet_1") && Find("amulet_1")->IsVisible(); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("amulet_1"))); }},
          {"closes the desk", [] { return Ready("room_desk") && Has("amulet", 1); },
           [](SteppedWindow& w) { w.Click(60, 60); }}}, // beside the close-up
         [] { return Ready("room_hall") && Has("amulet", 1); },
         2},
        {"the library door",
         {kTurnTip,
          {"goes to the library", [] { return Ready("room_hall"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_library"))); }}},
         [] { return Ready("hog_study") && Tagged("tut_hint"); }},
        FindAllBut("fourteen finds in the library", "hog_study", 1),
        LastFind("the library's last find and its reward", "hs_library", "hog_study",
                 [] { return Ready("room_hall") && Tagged("hog_study") && Has("amulet", 2); }),
        {"the garden door",
         {kTurnTip,
          {"goes to the pond", [] { return Ready("room_hall"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_garden"))); }}},
         [] { return Ready("uw_pond"); }},
        FindAllBut("fourteen finds in the pond", "uw_pond", 1),
        LastFind("the pond's last find and its reward", "hs_garden", "uw_pond",
                 [] { return Ready("room_hall") && Tagged("uw_pond") && Has("amulet", 0) && Has("shell"); }),
        {"the bottles sorted but for one swap", ToTheBottles(sorter),
         [sorter] { return Ready("puzzle_bottles") && Misplaced(ShelfOrder()) == 2 && sorter->picked < 0; },
         kNotTested},
        {"the bottles' last swap and the win", ToTheBottles(sorter),
         [] { return (Ready("puzzle_bottles") || Ready("hall_puzzles")) && Tagged("puz_bar"); }, 2,
         [](const ProfileRecord& end) {
             EXPECT_EQ(SavedTag(end, "puz_bar"), 1);
             EXPECT_EQ(SavedTag(end, "puzzles_solved"), 1) << "the win counted once";
             EXPECT_EQ(SavedTag(end, "tally_bottles"), 1);
         }},
        {"the amulet on the sealed door",
         {kTurnTip,
          {"leaves the bottles", [] { return Ready("puzzle_bottles"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("puzzle_leave"))); }},
          {"leaves the hall of puzzles", [] { return Ready("hall_puzzles"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_leave_hall"))); }},
          {"picks up the amulet",
           [] { return Ready("room_hall") && !Holding("amulet") && !Tagged("door_open"); },
           [](SteppedWindow& w) {
               ScreenPoint slot;
               if (SlotOf("amulet", slot))
                   ClickAt(w, slot);
               else
                   ClickAt(w, CentreOf(g_pInventory->GetBarScene()->FindObjectByLabel("bar_left")));
           }},
          {"uses it on the door", [] { return Ready("room_hall") && Holding("amulet"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_sealed_door"))); }}},
         [] { return Ready("room_hall") && Tagged("door_open"); },
         2},
        {"the ending, to the credits",
         {kReadLine,
          {"goes through the door", [] { return Ready("room_hall") && Tagged("door_open"); },
           [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_sealed_door"))); }}},
         [] { return Ready("menu_credits") && Tagged("chapter_done"); }},
    };
}

// Closes as soon as asked, before another frame runs.
class QuittingWindow : public SteppedWindow {
public:
    using SteppedWindow::SteppedWindow;
    void Quit() { m_quit = true; }
    bool PollEvent(Event& event) override {
        if (SteppedWindow::PollEvent(event))
            return true;
        if (!m_quit)
            return false;
        m_quit = false;
        event = Event{EventType::Close};
        return true;
    }

private:
    bool m_quit = false;
};

// What the reference run notes of its stage: the moments that matter for a quit, and the profiles the game
// settled in. A moment is a frame boundary, counted from the stage's first move (0); it matters when a
// command started in the frame before it, when the player acts at it (the quit comes before the input), and
// on either side of a frame that changed the profile.
struct Watch {
    struct Moment {
        long frame;
        long commands; // started by then: what a run that quits there must have seen too
    };
    std::vector<Moment> moments;
    std::vector<ProfileRecord> settled;
};

// How a session ended, in frames and commands counted from the first move of its last stage.
struct SessionEnd {
    bool reached = false;
    bool quit = false;
    long frame = 0;
    long commands = 0;
    std::string stuck; // what the player did last, when stuck
};

bool Same(const ProfileRecord& a, const ProfileRecord& b);
bool SameProgress(const ProfileRecord& a, const ProfileRecord& b);

bool Among(const std::vector<ProfileRecord>& profiles, const ProfileRecord& profile,
           bool (*same)(const ProfileRecord&, const ProfileRecord&)) {
    return std::any_of(profiles.begin(), profiles.end(),
                       [&](const ProfileRecord& known) { return same(profile, known); });
}

// One run of the program on the save folder as it is: the way in, then the stages' moves, each stage until
// its goal holds with all settled; the window closes at the end of the last one, or at the quit moment (-1:
// none).
class Session {
public:
    Session(std::vector<Stage> route, long quitAt, Watch* watch, int frameMilliseconds)
        : m_route(std::move(route)), m_quitAt(quitAt), m_watch(watch), m_frameMilliseconds(frameMilliseconds),
          m_made(m_route.front().moves.size()) {}

    SessionEnd Play() {
        QuittingWindow window([this](SteppedWindow& w) { return Step(static_cast<QuittingWindow&>(w)); },
                              {1920, 1080}, kSessionFrames);
        window.Script({Event{EventType::FocusGained}, Event{EventType::MouseMove, 683, 384}});
        window.SetFrameMilliseconds(m_frameMilliseconds);
        sys::SetManualClock(true, 1000);
        sys::SetHeadlessSound(true);
        EXPECT_EQ(WinMain(window), 0);
        sys::SetHeadlessSound(false);
        sys::SetManualClock(false);
        if (!m_end.reached && !m_end.quit && m_end.stuck.empty())
            m_end.stuck = m_last + " (out of frames)";
        return m_end;
    }

private:
    const Stage& Current() const { return m_route[m_stage]; }
    bool InLastStage() const { return m_stage + 1 == m_route.size(); }

    bool Step(QuittingWindow& w) {
        PlayOnSounds(w.FrameMilliseconds());
        TagNames();
        const long commandsBefore = m_end.commands;
        CountCommands();
        if (m_counting) {
            ++m_end.frame;
            if (QuitDue(w))
                return true;
            Note(m_end.commands > commandsBefore);
        }
        if (m_watch && m_counting)
            NoteSettled();
        if (m_settle > 0) {
            --m_settle;
            return false;
        }
        if (Current().goal() && Settled()) {
            if (++m_goalFrames <= kGoalFrames)
                return false;
            if (InLastStage())
                return m_end.reached = true;
            ++m_stage;
            m_made.assign(Current().moves.size(), false);
            m_goalFrames = 0;
            return false;
        }
        m_goalFrames = 0;
        return MakeMove(w) || Stuck();
    }

    void CountCommands() {
        for (; m_scanned < m_log.lines.size(); ++m_scanned)
            if (m_counting && m_log.lines[m_scanned].rfind("SpawnNextEvent", 0) == 0)
                ++m_end.commands;
    }

    bool QuitDue(QuittingWindow& w) {
        if (m_quitAt < 0 || m_end.frame != m_quitAt)
            return false;
        m_end.quit = true;
        w.Quit();
        return true;
    }

    // The moment is noted when a command started in the frame before it; the one before it too when that
    // frame changed the profile.
    void Note(bool commandStarted) {
        if (!m_watch || !g_pState)
            return;
        const ProfileRecord& now = g_pState->GetCurrentProfile();
        if (!SameProgress(now, m_lastProfile))
            NoteMoment(m_end.frame - 1, m_lastCommands);
        if (commandStarted || !SameProgress(now, m_lastProfile))
            NoteMoment(m_end.frame, m_end.commands);
        m_lastProfile = now;
        m_lastCommands = m_end.commands;
    }

    // From the stage's first move on.
    void StartWatching() {
        m_lastProfile = g_pState->GetCurrentProfile();
        NoteSettled();
    }

    void NoteSettled() {
        if (Whole() && !Known(g_pState->GetCurrentProfile()))
            m_watch->settled.push_back(g_pState->GetCurrentProfile());
    }

    void NoteMoment(long frame, long commands) {
        if (frame > 0 && (m_watch->moments.empty() || m_watch->moments.back().frame < frame))
            m_watch->moments.push_back({frame, commands});
    }

    // The stage's first move that applies, else the way in's. The first move of the last stage starts the
    // count of moments.
    bool MakeMove(QuittingWindow& w) {
        const Move* move = nullptr;
        for (size_t i = 0; i < Current().moves.size() && !move; ++i)
            if (!(Current().moves[i].once && m_made[i]) && Current().moves[i].when()) {
                move = &Current().moves[i];
                m_made[i] = true;
                if (!m_counting && InLastStage()) {
                    m_counting = true;
                    if (m_watch)
                        StartWatching();
                }
            }
        for (const Move& wayIn : WayIn())
            if (!move && wayIn.when())
                move = &wayIn;
        if (!move)
            return false;
        m_last = move->what;
        if (m_counting && m_watch)
            NoteMoment(m_end.frame, m_end.commands);
        move->act(w);
        m_settle = kSettleFrames;
        m_idleFrames = 0;
        return false;
    }

    bool Stuck() {
        if (++m_idleFrames <= kStuckFrames)
            return false;
        m_end.stuck = m_last;
        return true;
    }

    bool Known(const ProfileRecord& profile) const { return Among(m_watch->settled, profile, Same); }

    std::vector<Stage> m_route;
    size_t m_stage = 0;
    long m_quitAt;
    Watch* m_watch;
    int m_frameMilliseconds;
    std::vector<bool> m_made; // the current stage's moves made so far
    InterpreterLog m_log;
    size_t m_scanned = 0;
    bool m_counting = false;
    ProfileRecord m_lastProfile{};
    long m_lastCommands = 0;
    int m_settle = 0, m_goalFrames = 0, m_idleFrames = 0;
    std::string m_last = "nothing";
    SessionEnd m_end;
};

ProfileRecord SavedProfile() {
    CState saved;
    saved.m_options.currentProfile = 0;
    saved.LoadProfile();
    return saved.GetCurrentProfile();
}

// Where two profiles differ in what the player did (the meters aside), one line each; the mini-games'
// blocks only when asked.
std::vector<std::string> Differences(const ProfileRecord& a, const ProfileRecord& b, bool withBlocks = true) {
    std::vector<std::string> lines;
    auto note = [&lines](const std::function<std::string()>& what, int x, int y) {
        if (x != y)
            lines.push_back(what() + " " + std::to_string(x) + " / " + std::to_string(y));
    };
    if (std::string(a.name) != b.name)
        lines.push_back(std::string("name ") + a.name + " / " + b.name);
    if (std::string(a.sceneName) != b.sceneName)
        lines.push_back(std::string("scene ") + a.sceneName + " / " + b.sceneName);
    for (int i = 0; i < kTagSlots; ++i)
        note([i] { return "tag " + (TagNames().count(i) ? TagNames()[i] : std::to_string(i)); }, a.tags[i],
             b.tags[i]);
    for (int i = 0; i < kItemSlots; ++i) {
        note([i] { return "item " + std::to_string(i) + " state"; }, a.itemStates[i], b.itemStates[i]);
        note([i] { return "item " + std::to_string(i) + " value"; }, a.itemValues[i], b.itemValues[i]);
    }
    for (int i = 0; i < kJournalSlots; ++i)
        note([i] { return "journal page " + std::to_string(i); }, a.journalPages[i], b.journalPages[i]);
    note([] { return "mode"; }, a.mode, b.mode);
    note([] { return "node"; }, a.node, b.node);
    note([] { return "tips"; }, a.tutorial, b.tutorial);
    for (int g = 0; g < kHogGames; ++g)
        for (int i = 0; i < kHogListSize; ++i) {
            auto entry = [g, i] { return "find list " + std::to_string(g) + " entry " + std::to_string(i); };
            note(entry, a.hogLists[g][i], b.hogLists[g][i]);
            note([&entry] { return entry() + " found"; }, a.hogFound[g][i], b.hogFound[g][i]);
        }
    for (int n = 0; n < kPuzzleBlocks && withBlocks; ++n)
        if (!std::equal(a.puzzleBlocks[n], a.puzzleBlocks[n] + kPuzzleBlockSize, b.puzzleBlocks[n]))
            lines.push_back("puzzle block " + std::to_string(n));
    return lines;
}

// The profiles hold the same progress (the meters aside); the mini-games' blocks too unless left out. Looked
// at every frame, so it compares without describing.
bool SameProgress(const ProfileRecord& a, const ProfileRecord& b, bool withBlocks) {
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(a.name, b.name) && same(a.sceneName, b.sceneName) && same(a.tags, b.tags) &&
           same(a.itemStates, b.itemStates) && same(a.itemValues, b.itemValues) &&
           same(a.journalPages, b.journalPages) && a.mode == b.mode && a.node == b.node &&
           a.tutorial == b.tutorial && same(a.hogLists, b.hogLists) && same(a.hogFound, b.hogFound) &&
           (!withBlocks || same(a.puzzleBlocks, b.puzzleBlocks));
}

bool Same(const ProfileRecord& a, const ProfileRecord& b) {
    return SameProgress(a, b, true);
}

bool SameProgress(const ProfileRecord& a, const ProfileRecord& b) {
    return SameProgress(a, b, false);
}

std::string Listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n    " + line;
    return text;
}

void CopyFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::remove_all(to);
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// A part of a quit-tested stage: every `parts`-th of its quit moments, from the `part`-th on.
struct StagePart {
    int stage;
    int part;
    friend void PrintTo(const StagePart& p, std::ostream* out) {
        *out << "stage " << p.stage << ", part " << p.part + 1;
    }
};

class QuitAnywhere : public ::testing::TestWithParam<StagePart> {
protected:
    // The chapter up to the stage in one session that quits there; then the stage as the reference plays
    // it, its quit moments and settled profiles noted, from the save folder kept at its start.
    void PlayUpTo(int stage) {
        const std::vector<Stage> chapter = Chapter();
        if (stage > 0) {
            SessionEnd end =
                Session({chapter.begin(), chapter.begin() + stage}, -1, nullptr, kWayFrameMilliseconds)
                    .Play();
            ASSERT_TRUE(end.reached) << "the way to the stage got stuck after " << end.stuck;
        }
        CopyFolder(game.saves.Path(), start.Path());
        watch.settled.push_back(SavedProfile());
        SessionEnd end = Session({chapter[stage]}, -1, &watch, kFrameMilliseconds).Play();
        ASSERT_TRUE(end.reached) << "the reference run got stuck after " << end.stuck;
        reference = SavedProfile();
        if (!Among(watch.settled, reference, Same))
            watch.settled.push_back(reference);
    }

    // The profile is one the game settled in, the mini-games' blocks aside: a game open at the quit keeps
    // its board as the player left it, whatever its win's script had done by then.
    bool Settles(const ProfileRecord& profile) const { return Among(watch.settled, profile, SameProgress); }

    SampleGame game;
    TempDir start;
    Watch watch;
    ProfileRecord reference;
};

// The stage's part: for each of its quit moments, a run from the stage's start that quits there, then a run
// that starts again on what it saved and finishes the stage.
TEST_P(QuitAnywhere, NothingIsLostOrDoubled) {
    const auto [index, part] = GetParam();
    const Stage stage = Chapter()[index]; // for its name, parts and checks; each session plays fresh stages
    ASSERT_NO_FATAL_FAILURE(PlayUpTo(index));
    if (stage.expectAtEnd) {
        SCOPED_TRACE("without a quit");
        stage.expectAtEnd(reference);
    }
    RecordProperty("quit_moments", int((watch.moments.size() + stage.parts - 1 - part) / stage.parts));
    RecordProperty("settled_profiles", int(watch.settled.size()));
    // Quits that save the same profile are finished once.
    std::vector<ProfileRecord> finishedFrom;
    for (size_t i = part; i < watch.moments.size(); i += stage.parts) {
        const Watch::Moment moment = watch.moments[i];
        SCOPED_TRACE("quit at frame " + std::to_string(moment.frame) + ", after " +
                     std::to_string(moment.commands) + " commands");
        CopyFolder(start.Path(), game.saves.Path());
        SessionEnd cut = Session({Chapter()[index]}, moment.frame, nullptr, kFrameMilliseconds).Play();
        ASSERT_TRUE(cut.quit && cut.commands == moment.commands)
            << "the run did not follow the reference run: " << (cut.quit ? "quit" : "no quit") << " at frame "
            << cut.frame << " after " << cut.commands << " commands"
            << (cut.stuck.empty() ? "" : ", stuck after " + cut.stuck);
        const ProfileRecord saved = SavedProfile();
        EXPECT_TRUE(Settles(saved))
            << "the quit saved a state the game never settles in; against the stage's "
               "start (saved / start):"
            << Listed(Differences(saved, watch.settled.front(), false))
            << "\nagainst its end (saved / end):" << Listed(Differences(saved, reference, false));
        if (Among(finishedFrom, saved, Same))
            continue;
        finishedFrom.push_back(saved);

        SessionEnd finish = Session({Chapter()[index]}, -1, nullptr, kFrameMilliseconds).Play();
        ASSERT_TRUE(finish.reached) << "started again, the player got stuck after " << finish.stuck;
        const ProfileRecord end = SavedProfile();
        EXPECT_EQ(Listed(Differences(end, reference)), "")
            << "started again and finished, the stage ends otherwise than without the quit (finished / "
               "without the quit)";
        if (stage.expectAtEnd)
            stage.expectAtEnd(end);
        if (HasFailure())
            return;
    }
}

std::vector<StagePart> QuitTestedParts() {
    std::vector<StagePart> parts;
    const std::vector<Stage> chapter = Chapter();
    for (int stage = 0; stage < int(chapter.size()); ++stage)
        for (int part = 0; part < chapter[stage].parts; ++part)
            parts.push_back({stage, part});
    return parts;
}

// "2_TheKeyOnTheDrawerTheAmuletsFirstPieceTaken_Part2" for the second part of the stage "the key on the
// drawer, the amulet's first piece taken".
std::string StagePartName(const ::testing::TestParamInfo<StagePart>& info) {
    const Stage stage = Chapter()[info.param.stage];
    std::string id = std::to_string(info.param.stage) + "_";
    bool upper = true;
    for (char c : stage.name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            id += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else if (c != '\'') {
            upper = true;
        }
    }
    return stage.parts > 1 ? id + "_Part" + std::to_string(info.param.part + 1) : id;
}

INSTANTIATE_TEST_SUITE_P(Chapter, QuitAnywhere, ::testing::ValuesIn(QuitTestedParts()), StagePartName);

} // namespace
