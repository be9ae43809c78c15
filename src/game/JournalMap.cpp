/*
 * Builds the map screen from a tab-separated location table and draws a stamp on each location's
 * hot spot. LoadLocations turns every row into a heap-owned MapLocation. It works out the row's
 * locked flag from its unlock condition. It works out the task flag from the task condition or,
 * when that condition is "0", by scanning the location's scene file for a hint whose condition
 * holds. Init reloads the rows, may start the map tutorial, and finds the hot spot of the player's
 * location, which clears that row's flags and moves the marker over it. Render then reads the
 * flags each frame and draws a lock or task stamp.
 */
#include "game/JournalMap.h"

#include "core/Conditions.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/FileStream.h"
#include "core/MathUtil.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "scene/Obj.h"
#include "scene/ObjectTable.h"
#include "scene/RecordReader.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace {
const char kLocationTable[] = "text\\map.txt";
constexpr int kLineSize = 1024;

// StrStrNoCase lower-cases what it is given, so it gets copies.
bool ContainsNoCase(const char* text, const char* part) {
    if (!text || !part)
        return false;
    std::string haystack(text), needle(part);
    return StrStrNoCase(haystack.data(), needle.data()) != nullptr;
}

// A cell that is empty after unquoting reads as absent rather than as an empty string.
std::optional<std::string> OptionalField(const char* cell) {
    char text[kLineSize];
    UnquoteField(text, sizeof text, cell);
    if (!text[0])
        return std::nullopt;
    return std::string(text);
}

// Sets the data-only load flag for one scope, so no early return leaves it set.
struct DataOnlyLoad {
    DataOnlyLoad() { g_bDataOnlyLoad = true; }
    ~DataOnlyLoad() { g_bDataOnlyLoad = false; }
    DataOnlyLoad(const DataOnlyLoad&) = delete;
    DataOnlyLoad& operator=(const DataOnlyLoad&) = delete;
};

// Lets SceneHasActiveHint's stream be closed by FileClose on every one of its returns.
struct StreamCloser {
    void operator()(FileStream* stream) const { FileClose(stream); }
};

// Skips a list of string pairs; false when the data ends inside it.
bool SkipPairs(RecordReader& reader) {
    // A negative count runs no pairs and reads as an empty list.
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    std::optional<std::string> text;
    for (int i = 0; i < count; ++i)
        if (!reader.String(text) || !reader.String(text))
            return false;
    return true;
}

// True as soon as a hint entry's condition holds; the entries after it are not read.
bool AnyHintHolds(RecordReader& reader, bool& readFailed) {
    // Any failed read sets readFailed, which ends the caller's scan. An absent or empty condition
    // never holds. The holding entry's script is left unread because the scan stops there.
    int16_t count = 0;
    if (!reader.Int16(count)) {
        readFailed = true;
        return false;
    }
    std::optional<std::string> condition, script;
    for (int i = 0; i < count; ++i) {
        if (!reader.String(condition)) {
            readFailed = true;
            return false;
        }
        if (condition && !condition->empty() && EvaluateConditionList(condition->c_str()))
            return true;
        if (!reader.String(script)) {
            readFailed = true;
            return false;
        }
    }
    return false;
}

bool SkipBytes(RecordReader& reader, size_t count) {
    // count must not exceed this 256-byte buffer; the callers pass 256 and 32.
    char buffer[256];
    return reader.FixedText(buffer, count);
}

// Where a picture of that size starts when centred between two edges of a hot spot. In 64 bits: a spot
// from the data may span more than an int holds.
int64_t CentredIn(int32_t low, int32_t high, int size) {
    // Example: edges 100 and 300 with a 50-wide picture give 100 + 150 / 2 = 175, so it covers 175
    // to 225 around the centre 200. A picture wider than the spot starts before low.
    return low + (int64_t{high} - low - size) / 2;
}
} // namespace

CJournalMap::CJournalMap() {
    // The stamp pictures are looked up in the scene that is current at construction; Init looks
    // again when its own scene differs.
    FindStampObjects(g_pCurrentScene);
}

CJournalMap::~CJournalMap() {
    FreeLocations();
}

void CJournalMap::FindStampObjects(CScene* scene) {
    if (!scene)
        return;
    m_pMarker = scene->FindObject("pulse_");
    m_pLockStamp = scene->FindObject("locked.png");
    m_pTaskStamp = scene->FindObject("task.png");
}

void CJournalMap::FreeLocations() {
    // Every row is owned here; reloading or destroying the map deletes them all.
    for (MapLocation* location : m_Locations)
        delete location;
    m_Locations.clear();
}

void CJournalMap::LoadLocations() {
    // Rows are read until the file ends or a row has no name, so anything after such a row is
    // ignored. A row without an unlock condition keeps the default locked flag, and a locked row
    // never has its task worked out. If the table cannot be opened the list stays empty, and
    // IsLocked then reports every hot spot as locked.
    FreeLocations();
    FileStream* table = OpenTextFile(kLocationTable);
    if (!table)
        return;
    char line[kLineSize];
    while (ReadTextLine(line, sizeof line, table)) {
        auto location = std::make_unique<MapLocation>();
        char unlock[kLineSize], here[kLineSize], task[kLineSize];
        // The name field is cut to 31 characters.
        if (SplitFields(line, "\t\n", location->name, unlock, here, task) < 1 || !location->name[0])
            break;
        location->unlockCondition = OptionalField(unlock);
        location->hereFragments = OptionalField(here);
        location->taskCondition = OptionalField(task);
        if (location->unlockCondition)
            location->locked = EvaluateConditionList(location->unlockCondition->c_str()) ? 0 : 1;
        if (!location->locked && location->taskCondition) {
            // The data-only flag is held while either kind of task check runs.
            DataOnlyLoad dataOnly;
            location->task =
                (*location->taskCondition == "0" ? SceneHasActiveHint(*location)
                                                 : EvaluateConditionList(location->taskCondition->c_str()))
                    ? 1
                    : 0;
        }
        // From here the row belongs to m_Locations.
        m_Locations.push_back(location.release());
    }
    FileClose(table);
}

bool CJournalMap::SceneHasActiveHint(const MapLocation& location) {
    // The scene folder is the name up to its first underscore: "castle_hall" is read from
    // "scenes\castle\castle_hall.kvi". The file is a run of tagged chunks. "DONE" ends the scan,
    // fixed-size and string-pair chunks are stepped over, and a "HINT" chunk returns true once any
    // entry's condition holds. Any other tag is read as an object record. A missing file, a failed
    // read or the end of the data gives false.
    char folder[sizeof location.name];
    std::snprintf(folder, sizeof folder, "%s", location.name);
    if (char* underscore = std::strchr(folder, '_'))
        *underscore = 0;
    char path[256];
    std::snprintf(path, sizeof path, "scenes\\%s\\%s.kvi", folder, location.name);
    if (!g_pFileCache || !g_pFileCache->FileExists(path))
        return false;
    std::unique_ptr<FileStream, StreamCloser> stream(FileOpen(path, "rb"));
    if (!stream)
        return false;
    CObjManager objects;
    RecordReader reader(stream.get());
    int32_t tag = 0;
    bool readFailed = false;
    // Int32 fails at the end of the data as well as on a short chunk, ending the loop either way.
    while (!readFailed && reader.Int32(tag)) {
        switch (tag) {
            case MakeTag("DONE"):
                return false;
            case MakeTag("SHOW"):
            case MakeTag("LOAD"):
            case MakeTag("SCRL"): {
                int16_t value = 0;
                // The two-byte value is read only to step over it.
                readFailed = !reader.Int16(value);
                break;
            }
            case MakeTag("SCEN"):
                readFailed = !SkipBytes(reader, 256);
                break;
            case MakeTag("PUZZ"):
            case MakeTag("PREV"):
                readFailed = !SkipBytes(reader, 32);
                break;
            case MakeTag("MUSC"):
            case MakeTag("EVNT"):
            case MakeTag("SKIP"):
                readFailed = !SkipPairs(reader);
                break;
            case MakeTag("HINT"):
                if (AnyHintHolds(reader, readFailed))
                    return true;
                break;
            default: {
                // An object: read it to step over its record. A tag the factory does not know starts
                // data of unknown length, whose bytes could pass for chunks: the scan ends there.
                CObj* object = objects.CreateObject(tag);
                if (!object)
                    return false;
                object->Read(stream.get());
                objects.DestroyObject(object);
                break;
            }
        }
    }
    return false;
}

const MapLocation* CJournalMap::FindLocation(const char* name) const {
    // Names compare without regard to case; with duplicate names only the first row is ever found
    // here.
    if (!name)
        return nullptr;
    for (const MapLocation* location : m_Locations)
        if (strcasecmp(location->name, name) == 0)
            return location;
    return nullptr;
}

bool CJournalMap::IsLocked(const char* name) const {
    // A name with no row counts as locked, so such a hot spot gets the lock stamp.
    const MapLocation* location = FindLocation(name);
    return !location || location->locked != 0;
}

bool CJournalMap::HasTask(const char* name) const {
    const MapLocation* location = FindLocation(name);
    return location && location->task != 0;
}

bool CJournalMap::IsCurrentLocation(const char* name) {
    // The player is here when the bottom active scene's path contains, ignoring case, the row's
    // name or one of its space-separated fragments other than "0". Unlike FindLocation, every row
    // with the name is tried. A match clears the row's locked and task flags, so the player's own
    // location is drawn with no stamp.
    CScene* playerScene = g_pSceneManager ? g_pSceneManager->GetBottomActiveScene() : nullptr;
    if (!playerScene || !name)
        return false;
    const char* path = playerScene->GetPath();
    for (MapLocation* location : m_Locations) {
        if (strcasecmp(location->name, name) != 0)
            continue;
        bool here = ContainsNoCase(path, location->name);
        if (!here && location->hereFragments) {
            char fragments[kMaxHereFragments][kLineSize];
            SplitFields(location->hereFragments->c_str(), " ", fragments[0], fragments[1], fragments[2],
                        fragments[3], fragments[4]);
            for (const char* fragment : fragments)
                if (fragment[0] && std::strcmp(fragment, "0") != 0 && ContainsNoCase(path, fragment)) {
                    here = true;
                    break;
                }
        }
        if (here) {
            location->locked = 0;
            location->task = 0;
            return true;
        }
    }
    return false;
}

void CJournalMap::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    // The owner is the map scene even when the screen was built while another scene was current.
    if (scene && scene != g_pCurrentScene)
        FindStampObjects(scene);
    LoadLocations();
    // Runs only while tutorials are on and tut_map is untagged; the script starts with "tag
    // tut_map", the tag that condition tests.
    if (g_pState && !g_pState->IsTutorialOff() && EvaluateConditionList("!tag tut_map") && g_pEventLoop)
        g_pEventLoop->RunScript("tag tut_map, tutorial map", nullptr);
    if (!scene)
        return;
    // Finding the player's location also clears its stamps, with or without a marker to move.
    for (int16_t n = 0; CObj* spot = scene->FindObjectByTag(ObjTag::HotSpot, n); ++n) {
        if (!spot->GetDefaultLabel() || !IsCurrentLocation(spot->GetDefaultLabel()))
            continue;
        if (!m_pMarker)
            break;
        // A spot centred beyond the 16 bits a move takes leaves the marker at their end, off the screen,
        // rather than wrapped onto it.
        const RECT& hit = spot->m_rcHit;
        const short x = TruncateTo<short>(double(CentredIn(hit.left, hit.right, m_pMarker->m_nWidth)));
        const short y = TruncateTo<short>(double(CentredIn(hit.top, hit.bottom, m_pMarker->m_nHeight)));
        m_pMarker->MoveTo(nullptr, x, y, 0, false, 0);
        break;
    }
}

void CJournalMap::DrawStamp(CObj* stamp, const CObj& spot, int alpha) {
    if (!stamp)
        return;
    const RECT& hit = spot.m_rcHit;
    const int64_t x = CentredIn(hit.left, hit.right, stamp->m_nWidth);
    const int64_t y = CentredIn(hit.top, hit.bottom, stamp->m_nHeight);
    stamp->DrawAt(float(x), float(y), 0, short(alpha), 0, 1);
}

void CJournalMap::Render() {
    // Unlabelled and hidden spots get no stamp. A locked location shows only the lock stamp even
    // when it has a task. The alpha is the owner scene's, so stamps fade with it.
    CPuzzle::Render();
    if (!m_pOwnerScene)
        return;
    const int alpha = m_pOwnerScene->GetAlpha();
    for (int16_t n = 0; CObj* spot = m_pOwnerScene->FindObjectByTag(ObjTag::HotSpot, n); ++n) {
        const char* label = spot->GetDefaultLabel();
        if (!label || !spot->IsVisible())
            continue;
        if (IsLocked(label))
            DrawStamp(m_pLockStamp, *spot, alpha);
        else if (HasTask(label))
            DrawStamp(m_pTaskStamp, *spot, alpha);
    }
}
