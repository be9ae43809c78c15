/*
 * Drives the journal scene as a puzzle with three tabs: book pages, a map and a task list. Pages
 * come from g_pNodeInfo->m_journal and are shown as spreads whose left page is odd. Art for a
 * spread is loaded into each row's pageSprite on demand and freed when the book turns away from
 * it. The current page is kept in a node tag so it survives reopening. Update counts page turns
 * and tab fades down, and Render reads them to blend. Scripts switch tabs through OnCommand and
 * ask about the book through TestCondition. WalkTasks lays out the task list for both drawing and
 * clicking, so hit areas match what is drawn.
 */
#include "ui/Journal.h"

#include "core/Conditions.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/MathUtil.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "platform/AudioManager.h"
#include "platform/FontManager.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
const char kBulletArt[] = "scenes\\journal\\art\\bullet.png";
const char kTurnSound[] = "sounds\\book.ogg";
const char kOpenSound[] = "sounds\\book_open.ogg";
const char kPageTag[] = "journal_page";
// Set by the node data when a new page appeared: open on the last spread.
constexpr int kNewPageMarker = 99;

// The task list keeps 20 pixels inside the middle columns that every display shows (x 171 to 1195 of the
// screen: a 4:3 display shows no more) and off the gutter; a second column on the right page mirrors it.
// Both columns run from under the pages' headings (the band above y 140) to above the book's buttons (from
// y 690 down), so no task is written over a heading or under a button.
constexpr RECT kTaskColumn{213, 140, 663, 680};
// The right column runs from x 725 (213 + 512) to 1175, still inside the 1195 limit.
constexpr int kSecondColumnShift = 512;
constexpr int kTaskFont = 2, kDetailsFont = 1;
constexpr uint32_t kTaskColour = 0xff70562e;
// Example: the first task's text starts at (213, 140), so its bullet is drawn at (191, 142); tasks
// are 10 pixels apart.
constexpr int kBulletLeftOfText = 22, kBulletBelowTop = 2, kTaskGap = 10;
// The map tab fades map_1 to map_6 and icon_1 to icon_17.
constexpr int kMapObjects = 6, kMapIcons = 17;

// A row's words are separated by spaces; PlaceMapMarker splits at most nine of them, of up to 31
// characters each.
struct MarkerPlace {
    const char* words; // tested in order, each a substring of the location's path
    short x, y;
};

// Earlier rows win, so a path containing "horseroad" is placed by "eroad".
const MarkerPlace kMarkerPlaces[] = {
    {"carriage", 641, 582},
    {"blacksmith sroad stable", 522, 511},
    {"tsquare", 529, 443},
    {"eroad school", 625, 444},
    {"eborder well", 745, 491},
    {"farmroad", 803, 469},
    {"farmhouse attic barn barnint bedroom field hallway kitchen house", 840, 372},
    {"nroad tailor", 545, 393},
    {"nborder witchf1 witchb1 witchb2 witchb3", 561, 341},
    {"stonewall", 508, 298},
    {"bigtree", 514, 218},
    {"mine minedeposit minedoor mineend minepath mineroom mineshaft", 681, 249},
    {"maplefarm", 472, 133},
    {"mapleshed", 389, 118},
    {"logging", 303, 145},
    {"logcart sawmill millb1 millf1 millf2 millsaw", 267, 123},
    {"wftop", 230, 185},
    {"mpeak mtrail", 602, 96},
    {"wroad apothecary horseroad", 465, 446},
    {"wborder holdshed gallows cemetery", 340, 522},
    {"shore", 239, 565},
    {"coastpath", 261, 510},
    {"fishhut", 234, 465},
    {"riverpath bridge", 334, 354},
    {"waterfall cave", 257, 220},
    {"ritual warning", 167, 306},
};

// A null word never matches, and case is ignored.
bool Is(const char* word, const char* expected) {
    return word && strcasecmp(word, expected) == 0;
}

// Lines run with no object; without an event loop nothing happens.
void Run(const char* line) {
    if (g_pEventLoop)
        g_pEventLoop->RunScript(line, nullptr);
}

void PlaySound(const char* name) {
    if (g_pAudioManager)
        g_pAudioManager->Play(name, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}

// The condition is only evaluated when a profile exists and the tutorial is on.
bool TutorialDue(const char* condition) {
    return g_pState && !g_pState->IsTutorialOff() && EvaluateConditionList(condition);
}

// A task is listed only if it has text and a show condition that holds; an empty hide condition
// never hides it.
bool IsTaskListed(const TaskEntry& task) {
    if (task.text.empty() || task.showCondition.empty() || !EvaluateConditionList(task.showCondition.c_str()))
        return false;
    return task.hideCondition.empty() || !EvaluateConditionList(task.hideCondition.c_str());
}

// Without a font manager every height is 0, so each task moves the next one down only by the
// 10-pixel gap.
int MeasureHeight(int font, const RECT& rect, const std::string& text) {
    SIZE size;
    if (!g_pFontManager)
        return 0;
    g_pFontManager->MeasureTextWrapped(font, rect, text.c_str(), size, 0);
    return size.cy;
}

// An object's own name: its file name without folders or extension ("journal\icon_1.png" is "icon_1").
bool IsNamed(const CObj& object, const char* name) {
    // Only the last dot is cut, so "a.b.png" becomes "a.b".
    char own[CObj::kNameSize];
    GetFileNameOfPath(own, sizeof own, object.GetName());
    if (char* dot = std::strrchr(own, '.'))
        *dot = 0;
    return EqualNoCase(own, name);
}

// Visits the object of each name built from the pattern, 1 to count, for those there are. Names
// part-matched would take "icon_10" for "icon_1", so exact names are asked for where numbers run past 9.
template <class Visit>
void ForEachNumbered(CScene* scene, const char* pattern, int count, bool exact, Visit&& visit) {
    // Numbers with no matching object are skipped without a visit.
    for (int n = 1; n <= count; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, n);
        CObj* found = nullptr;
        if (!exact)
            found = scene->FindObject(name);
        else if (scene->GetObjects())
            for (CObj* object : scene->GetObjects()->Objects())
                if (IsNamed(*object, name)) {
                    found = object;
                    break;
                }
        if (found)
            visit(*found);
    }
}
} // namespace

// Without node info the book opens at page 1; otherwise the last page is the largest page number
// among the rows.
CJournal::CJournal() {
    int page = 1;
    if (g_pNodeInfo) {
        page = g_pNodeInfo->GetNodeTag(kPageTag);
        for (const auto& row : g_pNodeInfo->m_journal)
            m_nLastPage = std::max(m_nLastPage, row->page);
    }
    m_pBullet = new CObjSprite();
    m_pBullet->Load(kBulletArt);
    // The marker value opens the book at spread 1 and then steps forward to the last spread a turn
    // can reach, storing the tag on each step.
    if (page == kNewPageMarker) {
        m_nPage = 1;
        GoToLastPage();
    } else {
        // Example: a stored page of 6, with turns possible from 1 and from 3, gives spread 5,
        // which holds pages 5 and 6.
        m_nPage = SpreadOf(page);
    }
    // The destructor removes this registration before freeing any page art.
    AddNodeRowHolder(this);
}

// The left page of the spread that holds the page: odd, from 1 to the last spread a turn can reach.
int16_t CJournal::SpreadOf(int page) const {
    // A page below 3 gives spread 1.
    int spread = 1;
    while (spread + 2 <= page && CanTurnRight(spread))
        spread += 2;
    return int16_t(spread);
}

CJournal::~CJournal() {
    RemoveNodeRowHolder(this);
    ReleaseNodeRows();
    delete m_pBullet;
}

// Frees the art of every row, not just the current spread, and nulls each pointer so LoadSpreadArt
// loads it again.
void CJournal::ReleaseNodeRows() {
    if (g_pNodeInfo)
        for (const auto& row : g_pNodeInfo->m_journal) {
            delete row->pageSprite;
            row->pageSprite = nullptr;
        }
}

void CJournal::StoreTag(const char* name, int value) {
    // The value is cut to int16_t when it is stored.
    if (g_pNodeInfo)
        g_pNodeInfo->SetNodeTag(name, int16_t(value));
}

void CJournal::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    // A missing or unknown argument opens the journal tab; each tab opens silently, with no sound
    // or fade.
    const char* argument = scene ? scene->GetArgument() : "";
    if (Is(argument, "map"))
        ShowMapTab(true);
    else if (Is(argument, "tasks"))
        ShowTasksTab(true);
    else
        ShowJournalTab(true);
    if (scene)
        scene->RefreshObjects();
}

// ---- Pages ------------------------------------------------------------------------------------------

void CJournal::LoadSpreadArt(int page) {
    if (!g_pNodeInfo)
        return;
    for (const auto& row : g_pNodeInfo->m_journal) {
        // Skips rows that already have art, rows off this spread and page-0 rows. Example: page 3
        // loads the rows for pages 3 and 4.
        if (row->pageSprite || (row->page != page && row->page != page + 1) || row->page == 0)
            continue;
        char path[128];
        // Odd pages try the _left art and even pages the _right art; without a file cache, or
        // without that file, the plain name is used.
        std::snprintf(path, sizeof path,
                      row->page % 2 ? "scenes\\journal\\art\\%s_left.png"
                                    : "scenes\\journal\\art\\%s_right.png",
                      row->artName);
        if (!g_pFileCache || !g_pFileCache->FileExists(path))
            std::snprintf(path, sizeof path, "scenes\\journal\\art\\%s.png", row->artName);
        // A sprite is created even when the fallback path is not checked.
        row->pageSprite = new CObjSprite();
        row->pageSprite->Load(path);
    }
}

void CJournal::FreeSpreadArt(int page) {
    if (!g_pNodeInfo)
        return;
    for (const auto& row : g_pNodeInfo->m_journal)
        if (row->page == page || row->page == page + 1) {
            delete row->pageSprite;
            row->pageSprite = nullptr;
        }
}

void CJournal::GoToLastPage() {
    // Each two-page step is stored, so the tag ends at the last reachable spread.
    while (CanTurnRight(m_nPage)) {
        m_nPage = int16_t(m_nPage + 2);
        StoreTag(kPageTag, m_nPage);
    }
}

void CJournal::StartPageTurn(bool forward) {
    // A turn past either end of the book would leave the page outside it.
    if (m_fTurnProgress > 0 || !(forward ? CanTurnRight(m_nPage) : CanTurnLeft(m_nPage)))
        return;
    // Progress starts at 1 and Update counts it down; FinishPageTurn reads the direction.
    m_nTurnForward = forward ? 1 : 0;
    m_fTurnProgress = 1;
    PlaySound(kTurnSound);
    const int next = forward ? m_nPage + 2 : m_nPage - 2;
    // The target spread's art is loaded before the turn so RenderPages can draw both spreads while
    // it runs.
    LoadSpreadArt(next);
    // An arrow fades only when its availability changes. Example: turning forward from 1 to 3
    // fades in the left arrow when a left turn is possible from 3 but not from 1.
    const bool leftWas = CanTurnLeft(m_nPage), leftWillBe = CanTurnLeft(next);
    const bool rightWas = CanTurnRight(m_nPage), rightWillBe = CanTurnRight(next);
    if (!leftWas && leftWillBe)
        Run("fadea in arrow_left");
    if (leftWas && !leftWillBe)
        Run("fadea out arrow_left");
    if (rightWas && !rightWillBe)
        Run("fadea out arrow_right");
    if (!rightWas && rightWillBe)
        Run("fadea in arrow_right");
}

void CJournal::FinishPageTurn() {
    // The art of the spread being left is freed before the page moves.
    FreeSpreadArt(m_nPage);
    m_nPage = int16_t(m_nTurnForward ? m_nPage + 2 : m_nPage - 2);
    m_fTurnProgress = 0;
    StoreTag(kPageTag, m_nPage);
    if (m_pOwnerScene)
        m_pOwnerScene->RefreshObjects();
}

void CJournal::Update(float seconds) {
    CPuzzle::Update(seconds);
    // One step, based on elapsed seconds, shrinks both tab fades and the turn progress; the fades
    // stop at 0.
    const float step = kFadeRate * seconds;
    m_fJournalFade = std::max(0.0f, m_fJournalFade - step);
    m_fTasksFade = std::max(0.0f, m_fTasksFade - step);
    if (m_fTurnProgress > 0) {
        m_fTurnProgress -= step;
        // Setting progress to 0 in FinishPageTurn makes it run once per turn.
        if (m_fTurnProgress <= 0)
            FinishPageTurn();
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CJournal::RenderSpread(int page, int alpha) {
    if (!g_pNodeInfo)
        return;
    // The right page keeps its place beside a left page without art.
    for (int side = 0; side < 2; ++side)
        for (const auto& row : g_pNodeInfo->m_journal)
            if (row->page == page + side && row->pageSprite) {
                // Each side draws only the first row with art for its page; side 1 is drawn
                // kPageWidth to the right.
                row->pageSprite->DrawAt(float(side * kPageWidth), 0, 0, short(alpha), 0, 1);
                break;
            }
}

void CJournal::RenderPages(int alpha) {
    float a = float(alpha);
    if (m_fTurnProgress > 0)
        a *= m_fTurnProgress;
    // While leaving the journal tab the pages fade out with m_fJournalFade; while entering they
    // fade in with 1 minus it.
    if (m_fJournalFade != 0)
        a *= m_nTab != TabJournal ? m_fJournalFade : 1 - m_fJournalFade;
    const int shown = int(a);
    // Example: at alpha 255 and progress 0.25, the current spread is drawn at 63 and the target
    // spread at 192; the target is computed from 255, not from the scene alpha.
    if (m_fTurnProgress > 0 && !m_nTurnForward)
        RenderSpread(m_nPage - 2, 255 - shown);
    RenderSpread(m_nPage, shown);
    if (m_fTurnProgress > 0 && m_nTurnForward)
        RenderSpread(m_nPage + 2, 255 - shown);
}

// Calls visit for each listed task with its rectangle; a visit that returns true stops the walk.
template <class Visit> void CJournal::WalkTasks(Visit&& visit) {
    if (!g_pNodeInfo)
        return;
    RECT rect = kTaskColumn;
    bool secondColumn = false;
    int index = 0;
    for (const auto& task : g_pNodeInfo->m_tasks) {
        if (!IsTaskListed(*task))
            continue;
        // The index counts only listed tasks, so m_nExpandedTask refers to a position in the
        // visible list.
        const bool expanded = index == m_nExpandedTask;
        // Only the expanded task shows its details, and only when it has any.
        const std::string* details = expanded && task->details ? &*task->details : nullptr;
        int height = MeasureHeight(kTaskFont, rect, task->text);
        int detailsHeight = details ? MeasureHeight(kDetailsFont, rect, *details) : 0;
        // A task that would end below the column, open details and all, goes on in a second column on the
        // right page, and the list stops after that one; a task taller than a whole column keeps its top.
        if (rect.top + height + detailsHeight > kTaskColumn.bottom && rect.top > kTaskColumn.top) {
            // A second overflow ends the list; the remaining tasks are neither drawn nor
            // clickable.
            if (secondColumn)
                return;
            secondColumn = true;
            rect = kTaskColumn;
            rect.left += kSecondColumnShift;
            rect.right += kSecondColumnShift;
            height = MeasureHeight(kTaskFont, rect, task->text);
            detailsHeight = details ? MeasureHeight(kDetailsFont, rect, *details) : 0;
        }
        if (visit(*task, index, rect, height, details))
            return;
        // The next task starts below the text, the details and the gap.
        rect.top += height + detailsHeight + kTaskGap;
        ++index;
    }
}

void CJournal::RenderTasks(int alpha) {
    float b = float(alpha);
    // Unlike the pages, tasks fade in with 1 minus m_fTasksFade while their tab is chosen, and out
    // with m_fTasksFade otherwise.
    if (m_fTasksFade != 0)
        b *= m_nTab == TabTasks ? 1 - m_fTasksFade : m_fTasksFade;
    const int shown = int(b);
    // Render checks the owner scene before calling this.
    CTextManager& texts = m_pOwnerScene->GetTextManager();
    WalkTasks([&](const TaskEntry& task, int, const RECT& rect, int height, const std::string* details) {
        texts.AddText(kTaskFont, rect, kTaskColour, task.text.c_str(), shown, 0);
        if (m_pBullet)
            m_pBullet->DrawAt(float(rect.left - kBulletLeftOfText), float(rect.top + kBulletBelowTop), 0,
                              short(shown), 0, 1);
        if (details) {
            // Details are placed directly under the task text, in the details font.
            RECT below = rect;
            below.top += height;
            texts.AddText(kDetailsFont, below, kTaskColour, details->c_str(), shown, 0);
        }
        return false;
    });
}

void CJournal::Render() {
    if (!m_pOwnerScene)
        return;
    const int alpha = m_pOwnerScene->GetAlpha();
    // Each tab draws while it is chosen or while its fade runs, so an old tab fades out beside the
    // new one; the map draws nothing here, since its objects fade as scene objects.
    if (m_nTab == TabJournal || m_fJournalFade != 0)
        RenderPages(alpha);
    if (m_nTab == TabTasks || m_fTasksFade != 0)
        RenderTasks(alpha);
}

void CJournal::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    // Task clicks count only on the tasks tab, and only when the bullet art was made.
    if (m_nTab != TabTasks || !m_pBullet)
        return;
    WalkTasks([&](const TaskEntry&, int index, const RECT& rect, int, const std::string*) {
        // The hit area is the bullet sprite's box, not the text. Example: for the first task the
        // box starts at (191, 142).
        RECT bullet;
        bullet.left = rect.left - kBulletLeftOfText;
        bullet.top = rect.top + kBulletBelowTop;
        bullet.right = bullet.left + m_pBullet->m_nWidth;
        bullet.bottom = bullet.top + m_pBullet->m_nHeight;
        if (!PtInRect(&bullet, POINT{x, y}))
            return false;
        // Clicking the open bullet closes it; clicking another opens that one and closes the
        // previous.
        m_nExpandedTask = m_nExpandedTask == index ? kNoTask : index;
        return true;
    });
}

void CJournal::ReleaseDeviceObjects() {
    CPuzzle::ReleaseDeviceObjects();
    if (m_pBullet)
        m_pBullet->ReleaseDeviceObjects();
    if (g_pNodeInfo)
        for (const auto& row : g_pNodeInfo->m_journal)
            if (row->pageSprite)
                row->pageSprite->ReleaseDeviceObjects();
}

void CJournal::RestoreDeviceObjects() {
    CPuzzle::RestoreDeviceObjects();
    if (m_pBullet)
        m_pBullet->RestoreDeviceObjects();
    if (g_pNodeInfo)
        for (const auto& row : g_pNodeInfo->m_journal)
            if (row->pageSprite)
                row->pageSprite->RestoreDeviceObjects();
}

// ---- Tabs -------------------------------------------------------------------------------------------

void CJournal::ShowJournalTab(bool silent) {
    m_nTab = TabJournal;
    // Changing to the journal tab closes any open task details.
    m_nExpandedTask = kNoTask;
    LoadSpreadArt(m_nPage);
    // A silent change plays no sound and starts no fade; Init uses it.
    if (!silent) {
        PlaySound(kOpenSound);
        FadeInJournalTab();
    }
}

void CJournal::ShowMapTab(bool silent) {
    m_nTab = TabMap;
    // The marker is placed again each time the map is shown.
    PlaceMapMarker();
    if (!silent) {
        PlaySound(kOpenSound);
        FadeInMap();
    }
    // The line sets the same tag the condition names, alongside starting the map tutorial.
    if (TutorialDue("!tag tut_map"))
        Run("tag tut_map, tutorial map");
}

void CJournal::ShowTasksTab(bool silent) {
    m_nTab = TabTasks;
    if (!silent) {
        PlaySound(kOpenSound);
        FadeInTasksTab();
    }
    if (TutorialDue("!tag tut_tasks"))
        Run("tag tut_tasks, tutorial tasklist");
}

void CJournal::FadeInJournalTab() {
    Run("fadea in journal_tabs");
    if (CanTurnLeft(m_nPage))
        Run("fadea in arrow_left");
    if (CanTurnRight(m_nPage))
        Run("fadea in arrow_right");
    Run("wait .5, update");
    // The fade starts at 1 in both directions; RenderPages reads m_nTab to decide whether it fades
    // in or out.
    m_fJournalFade = 1;
}

void CJournal::FadeOutJournalTab() {
    Run("fadea out journal_tabs");
    if (CanTurnLeft(m_nPage))
        Run("fadea out arrow_left");
    if (CanTurnRight(m_nPage))
        Run("fadea out arrow_right");
    Run("wait .5, update");
    m_fJournalFade = 1;
}

void CJournal::FadeInTasksTab() {
    Run("fadea in tasks_tabs");
    m_fTasksFade = 1;
}

void CJournal::FadeOutTasksTab() {
    Run("fadea out tasks_tabs");
    m_fTasksFade = 1;
}

void CJournal::FadeInMap() {
    Run("fadea in map_back, fadea in map_tabs, fadea in pulse");
    if (!m_pOwnerScene)
        return;
    auto fadeIn = [](CObj& object) {
        // Visibility is refreshed first, so only objects that should show fade in.
        object.RefreshVisibility();
        if (object.IsVisible())
            object.FadeIn(nullptr);
    };
    // map_1 to map_6 can use partial matching, but icon_10 to icon_17 need exact names so that
    // icon_1 does not match them.
    ForEachNumbered(m_pOwnerScene, "map_%d", kMapObjects, false, fadeIn);
    ForEachNumbered(m_pOwnerScene, "icon_%d", kMapIcons, true, fadeIn);
}

void CJournal::FadeOutMap() {
    Run("fadea out pulse, fadea out map_back, fadea out map_tabs");
    if (!m_pOwnerScene)
        return;
    auto fadeOut = [](CObj& object) {
        if (object.IsVisible())
            object.FadeOut(nullptr);
    };
    ForEachNumbered(m_pOwnerScene, "map_%d", kMapObjects, false, fadeOut);
    ForEachNumbered(m_pOwnerScene, "icon_%d", kMapIcons, true, fadeOut);
}

void CJournal::PlaceMapMarker() {
    if (!g_pSceneManager || !m_pOwnerScene)
        return;
    // An empty location or a missing marker leaves the marker where it is.
    char location[256] = {};
    g_pSceneManager->GetNavScene(location, sizeof location);
    CObj* marker = m_pOwnerScene->FindObject("pulse_");
    if (!location[0] || !marker)
        return;
    for (const MarkerPlace& place : kMarkerPlaces) {
        // The buffers start zeroed, so fields that SplitFields leaves unused are empty and
        // skipped.
        char words[9][32] = {};
        SplitFields(place.words, " ", words[0], words[1], words[2], words[3], words[4], words[5], words[6],
                    words[7], words[8]);
        for (char* word : words) {
            if (!word[0])
                continue;
            // A fresh copy is made for each test, because StrStrNoCase lower-cases its strings in
            // place.
            std::string path(location);
            if (!StrStrNoCase(path.data(), word))
                continue;
            // The marker moves by the difference to the place, so it ends at the place's x and y,
            // with the step truncated to int16_t.
            marker->MoveBy(TruncateTo<int16_t>(place.x - marker->m_vPos.x),
                           TruncateTo<int16_t>(place.y - marker->m_vPos.y));
            // The first matching word in the earliest row decides.
            return;
        }
    }
}

// ---- Script interface -------------------------------------------------------------------------------

void CJournal::LeaveTab() {
    // Any tab other than journal or map is treated as the tasks tab.
    if (m_nTab == TabJournal)
        FadeOutJournalTab();
    else if (m_nTab == TabMap)
        FadeOutMap();
    else
        FadeOutTasksTab();
}

void CJournal::OnCommand(const char* command, const char* argument) {
    if (Is(command, "left")) {
        StartPageTurn(false);
    } else if (Is(command, "right")) {
        StartPageTurn(true);
    } else if (Is(command, "map") && m_nTab != TabMap) {
        // LeaveTab runs while m_nTab still names the old tab; ShowMapTab then changes it, and
        // RenderPages and RenderTasks use that to pick the fade direction.
        LeaveTab();
        ShowMapTab(false);
    } else if (Is(command, "tasks") && m_nTab != TabTasks) {
        LeaveTab();
        ShowTasksTab(false);
    } else if (Is(command, "journal") && m_nTab != TabJournal) {
        LeaveTab();
        ShowJournalTab(false);
    }
    // Every command, handled here or not, also goes to CPuzzle::OnCommand.
    CPuzzle::OnCommand(command, argument);
}

bool CJournal::TestCondition(const char* keyword, const char* /*argument*/) {
    // While a page is turning, both arrows report that no turn is possible.
    const bool turning = m_fTurnProgress > 0;
    if (Is(keyword, "left"))
        return !turning && CanTurnLeft(m_nPage);
    if (Is(keyword, "right"))
        return !turning && CanTurnRight(m_nPage);
    if (Is(keyword, "map"))
        return m_nTab == TabMap;
    if (Is(keyword, "tasks"))
        return m_nTab == TabTasks;
    if (Is(keyword, "journal"))
        return m_nTab == TabJournal;
    // Any other keyword is false.
    return false;
}
