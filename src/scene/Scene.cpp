#include "scene/Scene.h"

#include "core/Conditions.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileStream.h"
#include "core/Random.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/GameWindow.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/Puzzle.h"
#include "scene/RecordReader.h"
#include "scene/SceneManager.h"
#include "scene/SceneSeams.h"
#include "sys/Win1252.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
// Offset of the art above the inventory bar when the bar has no background object to measure.
constexpr int kDefaultBarLift = 62;
// Sizes of the texts a scene file holds.
constexpr size_t kConditionSize = 256;
constexpr size_t kScriptSize = 1024;

// Case-insensitive "contains" that leaves both texts as they are.
bool Contains(const char* text, const char* part) {
    return text && part && strcasestr(text, part) != nullptr;
}

struct PuzzleRegistration {
    std::string firstWord;
    CScene::PuzzleFactory create;
};

std::vector<PuzzleRegistration>& PuzzleRegistry() {
    static std::vector<PuzzleRegistration> registry;
    return registry;
}

bool IsHiddenObjectWord(const char* word) {
    return strcasecmp(word, "puzzle_hog") == 0 || strcasecmp(word, "puz_hog") == 0;
}

// Replaces every "%d" with the node number. The overlay text is data: it is never used as a format.
void InsertNodeNumber(char* word, size_t size, int node) {
    if (!std::strstr(word, "%d"))
        return;
    std::string text(word);
    const std::string number = std::to_string(node);
    for (size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d", at + number.size()))
        text.replace(at, 2, number);
    std::snprintf(word, size, "%s", text.c_str());
}

bool ReadBoundedPairs(RecordReader& reader, ConditionPairList& list, size_t valueSize) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    std::vector<char> condition(kConditionSize), value(valueSize);
    for (int i = 0; i < count; ++i) {
        if (!reader.String(condition.data(), condition.size()) || !reader.String(value.data(), value.size()))
            return false;
        list.push_back(ConditionPair{condition.data(), value.data()});
    }
    return true;
}
} // namespace

void CScene::RegisterPuzzle(const char* firstWord, PuzzleFactory create) {
    for (PuzzleRegistration& entry : PuzzleRegistry())
        if (strcasecmp(entry.firstWord.c_str(), firstWord) == 0) {
            entry.create = create;
            return;
        }
    PuzzleRegistry().push_back({firstWord, create});
}

CScene::CScene() = default;

CScene::~CScene() {
    // Every scene, not only those that show the bar: the bar keeps the last scene it was given, which
    // may be a menu.
    if (ISceneBar* bar = SceneBar())
        bar->OnSceneDestroyed(this);
    delete m_pPuzzle;
    m_pPuzzle = nullptr;
    delete m_pObjects;
    m_pObjects = nullptr;
    delete m_pMovie;
    m_pMovie = nullptr;
    delete m_pHintGlow;
    m_pHintGlow = nullptr;
    m_Emitters.Clear();
    m_pHintSparkle = nullptr;
    if (g_pCurrentScene == this)
        g_pCurrentScene = nullptr;
}

void CScene::SetPath(const char* path) {
    std::snprintf(m_szPath, sizeof m_szPath, "%s", path ? path : "");
}

void CScene::SetArgument(const char* argument) {
    std::snprintf(m_szArgument, sizeof m_szArgument, "%s", argument ? argument : "");
}

void CScene::MakeMovieOnly() {
    m_bMovieOnly = 1;
    m_nShow = 0;
    m_nLoad = 0;
}

// ---- Loading ----------------------------------------------------------------------------------------

bool CScene::Load(const char* path) {
    delete m_pObjects;
    m_pObjects = new CObjManager();
    if (!path)
        return true;
    FileStream* stream = FileOpen(path, "rb");
    if (!stream)
        return false;
    const bool readable = ReadChunks(stream, path);
    FileClose(stream);
    if (!readable) {
        // Zero bytes, bytes of no scene, or a file cut short: what whole chunks it holds are only part of
        // the scene (a menu without its buttons, a screen without its way out), as unreadable as a missing
        // file.
        DebugLog("Scene %s - the file is cut short or does not end with its end marker", path);
        m_pObjects->DestroyAll();
        return false;
    }
    if (!m_nScroll)
        CenterOnBackground();
    return true;
}

bool CScene::IsReadable(const char* path) {
    FileStream* stream = path ? FileOpen(path, "rb") : nullptr;
    if (!stream)
        return false;
    // Read as the map reads scene files: no picture, sound or film is loaded for an object.
    const bool dataOnly = g_bDataOnlyLoad;
    g_bDataOnlyLoad = true;
    CScene probe;
    probe.m_pObjects = new CObjManager();
    const bool readable = probe.ReadChunks(stream, path);
    g_bDataOnlyLoad = dataOnly;
    FileClose(stream);
    return readable;
}

void CScene::TellUnreadable(const char* name, const char* whatIsLeft) {
    LogFailure("Scene - the scene %s cannot be read from the packs", name);
    std::string text = "The scene \"" + sys::Win1252ToUtf8(name) +
                       "\" could not be opened: the game's data is damaged or incomplete.";
    if (whatIsLeft && whatIsLeft[0])
        text += std::string(" ") + whatIsLeft;
    PlayerMessageBox(text);
}

bool CScene::ReadChunks(FileStream* stream, const char* path) {
    RecordReader reader(stream);
    int32_t tag = 0;
    // Chunks carry no length: a tag that is neither a chunk nor a known object is skipped by its four
    // bytes alone. Only 'DONE' tells that the file is whole.
    while (reader.Int32(tag)) {
        switch (tag) {
            case MakeTag("DONE"):
                return true;
            case MakeTag("SCEN"): {
                char stored[256];
                if (reader.FixedText(stored, sizeof stored))
                    SetPath(path);
                break;
            }
            case MakeTag("PUZZ"):
                reader.FixedText(m_szPuzzleSpec, sizeof m_szPuzzleSpec);
                break;
            case MakeTag("PREV"):
                reader.FixedText(m_szPrevious, sizeof m_szPrevious);
                break;
            case MakeTag("SHOW"):
                reader.Int16(m_nShow);
                break;
            case MakeTag("LOAD"):
                reader.Int16(m_nLoad);
                break;
            case MakeTag("SCRL"):
                reader.Int16(m_nScroll);
                break;
            case MakeTag("MUSC"):
                ReadBoundedPairs(reader, m_MusicList, kConditionSize);
                break;
            case MakeTag("EVNT"):
                ReadBoundedPairs(reader, m_EnterList, kScriptSize);
                break;
            case MakeTag("HINT"):
                ReadBoundedPairs(reader, m_HintList, kScriptSize);
                break;
            case MakeTag("SKIP"): {
                ConditionPairList timers;
                ReadBoundedPairs(reader, timers, kScriptSize);
                for (const ConditionPair& timer : timers)
                    AddTimer(timer.condition.c_str(), timer.value.c_str());
                break;
            }
            default:
                // A full table leaves the rest unread, whether or not it ends well: the scene has all the
                // objects it can hold.
                if (!ReadObject(stream, tag))
                    return true;
                break;
        }
        // Every read stops at the first field the data cuts.
        if (RecordReader::IsCut(stream))
            return false;
    }
    return false;
}

bool CScene::ReadObject(FileStream* stream, int32_t tag) {
    const bool full = m_pObjects->IsFull();
    CObj* object = m_pObjects->CreateObject(tag);
    if (object) {
        object->Read(stream);
        return true;
    }
    if (full) {
        // The record cannot be skipped without knowing its class: reading on would take its bytes for tags.
        DebugLog("Scene %s - object table full, the rest of the file is not read", m_szPath);
        return false;
    }
    return true;
}

void CScene::AddMusic(const char* condition, const char* soundFile) {
    m_MusicList.push_back(ConditionPair{condition ? condition : "", soundFile ? soundFile : ""});
}

void CScene::AddEnterEvent(const char* condition, const char* script) {
    m_EnterList.push_back(ConditionPair{condition ? condition : "", script ? script : ""});
}

void CScene::AddHint(const char* condition, const char* script) {
    m_HintList.push_back(ConditionPair{condition ? condition : "", script ? script : ""});
}

void CScene::AddTimer(const char* spec, const char* script) {
    SceneTimer timer;
    timer.spec = spec ? spec : "";
    timer.script = script ? script : "";
    timer.ParseSpec();
    if (timer.interval > 0) {
        // The first run comes at a random moment within one period.
        timer.timeLeft = timer.interval + RandomFloat(0, timer.randomExtra);
        timer.timeLeft -= RandomFloat(0, timer.timeLeft);
    }
    m_Timers.push_back(std::move(timer));
}

void CScene::CenterOnBackground() {
    if (!m_pObjects)
        return;
    CObj* background = nullptr;
    for (CObj* object : m_pObjects->Objects())
        if (Contains(object->GetName(), "_back") && object->m_vPos.z < 0) {
            background = object;
            break;
        }
    if (!background)
        for (CObj* object : m_pObjects->Objects())
            if (Contains(object->GetName(), "background")) {
                background = object;
                break;
            }
    // A background whose picture is missing has no size to centre on.
    if (!background || background->m_nWidth <= 0 || background->m_nHeight <= 0)
        return;
    const int width = background->m_nWidth;
    const int height = background->m_nHeight;
    if (width == kScreenWidth || height == kScreenHeight)
        return;
    const bool barOffset = m_nShow || (g_pSceneManager && g_pSceneManager->GetTopActiveScene());
    m_nLoad = 1;
    const short dx = short((kScreenWidth - width) / 2);
    const short dy = short((kScreenHeight - height) / 2);
    for (CObj* object : m_pObjects->Objects())
        object->MoveBy(dx, dy);
    if (!barOffset)
        return;
    int lift = kDefaultBarLift;
    if (const ISceneBar* bar = SceneBar()) {
        const int barHeight = bar->GetBackgroundHeight();
        if (barHeight >= 0)
            lift = barHeight / 2;
    }
    for (CObj* object : m_pObjects->Objects())
        object->MoveBy(0, short(-lift));
}

void CScene::CreatePuzzle() {
    if (!m_szPuzzleSpec[0] || m_pPuzzle)
        return;
    char words[4][32];
    SplitFields(m_szPuzzleSpec, " ", words[0], words[1], words[2], words[3]);
    const int node = g_pState ? g_pState->GetNode() : 0;
    InsertNodeNumber(words[0], sizeof words[0], node);
    InsertNodeNumber(words[1], sizeof words[1], node);
    if (!words[0][0])
        return;
    CPuzzle* puzzle = nullptr;
    for (const PuzzleRegistration& entry : PuzzleRegistry())
        if (strcasecmp(entry.firstWord.c_str(), words[0]) == 0 && entry.create) {
            puzzle = entry.create();
            break;
        }
    if (!puzzle)
        puzzle = new CPuzzle();
    m_pPuzzle = puzzle;
    puzzle->Init(IsHiddenObjectWord(words[0]) ? words[1] : words[0], this);
}

// ---- Entering -------------------------------------------------------------------------------------

void CScene::Enter(bool fade, bool report) {
    const bool closeUp = FindBorder() != nullptr;
    const int layer = closeUp ? VIEW_LAYER_CLOSEUP : VIEW_LAYER_SCENE;
    PushViewLayer(layer);
    ResetSceneViewLayer(closeUp);

    m_bReportScene = report ? 1 : 0;
    const ISceneInterface* ui = SceneInterface();
    const bool interfaceIdle = !ui || ui->IsNotFading();
    if (fade && interfaceIdle) {
        m_fFadeSpeed = kFadeSpeed;
        m_fFadeAlpha = 0;
        m_bFadingIn = 1;
    } else if (report && g_pEventLoop) {
        g_pEventLoop->EventDone("scene", nullptr);
        m_bReportScene = 0;
    }
    if (m_nShow && m_nDepth == 0)
        StoreSceneInProfile();
    SyncAmbientSounds();
    OnActivate();
    RefreshObjects();
    RunEnterEvent();
    CreatePuzzle();
    RefreshTheBar(); // its buttons follow the overlay the scene has now
    PopViewLayer();
}

void CScene::Reactivate() {
    if (!OverlayKeepsState())
        RefreshObjects();
    SyncAmbientSounds();
    OnActivate();
}

bool CScene::OverlayKeepsState() const {
    return m_pPuzzle && m_pPuzzle->KeepsState();
}

void CScene::RefreshKeepingOverlayState() {
    if (OverlayKeepsState())
        RefreshTheBar();
    else
        RefreshObjects();
}

// The bar's buttons follow the scene they are shown with. A message box or a form over a room does not show
// the bar: were it to take the bar, the room's bar would offer what the box is (a skip, for an overlay that
// is no hidden-object game) until the room was entered again.
bool CScene::TakesTheBar() const {
    return !m_nScroll && ShowsInventory();
}

void CScene::RefreshObjects() {
    if (m_pObjects)
        for (size_t i = 0; i < m_pObjects->Objects().size(); ++i)
            m_pObjects->Objects()[i]->RefreshVisibility();
    RefreshTheBar();
}

// The bar's scene (a panel, so this does not recurse) re-evaluates its buttons for this scene.
void CScene::RefreshTheBar() {
    ISceneBar* bar = SceneBar();
    if (!TakesTheBar() || !bar)
        return;
    CScene* barScene = bar->GetBarScene();
    if (!barScene || barScene == this)
        return;
    bar->SetOwnerScene(this);
    barScene->RefreshObjects();
}

void CScene::RunEnterEvent() {
    const ConditionPair* pair = FirstTruePair(m_EnterList);
    if (pair && g_pEventLoop)
        g_pEventLoop->RunScript(pair->value.c_str(), nullptr);
}

void CScene::StoreSceneInProfile() {
    if (!g_pState)
        return;
    char name[256];
    GetFileNameOfPath(name, sizeof name, m_szPath);
    const size_t length = std::strlen(name);
    // A name no longer than its extension leaves no scene name to store.
    if (length <= 4)
        return;
    name[length - 4] = 0;
    g_pState->SetSceneName(name);
}

void CScene::SyncAmbientSounds() {
    CAudioManager* audio = g_pAudioManager;
    if (!audio || m_nDepth != 0)
        return;
    audio->RemoveIdleTracks(AUDIO_CHANNEL_AMBIENT);
    std::vector<std::string> tracks;
    for (int i = 0; const char* name = audio->GetTrackName(AUDIO_CHANNEL_AMBIENT, i); ++i)
        tracks.emplace_back(name);
    std::vector<bool> keep(tracks.size(), false);
    for (const ConditionPair& pair : m_MusicList) {
        bool matched = false;
        for (size_t i = 0; i < tracks.size(); ++i)
            if (Contains(pair.value.c_str(), tracks[i].c_str())) {
                keep[i] = true;
                matched = true;
            }
        if (!matched && EvaluateConditionList(pair.condition.c_str()) &&
            !Contains(pair.value.c_str(), "music"))
            audio->Play(pair.value.c_str(), AUDIO_CHANNEL_AMBIENT, true, true, false, 1.0f);
    }
    for (size_t i = 0; i < tracks.size(); ++i)
        if (!keep[i])
            audio->StopByName(tracks[i].c_str(), 1.0f);
}

// ---- Lookups and object files -----------------------------------------------------------------------

CObj* CScene::FindObject(const char* namePart, int16_t n, int32_t tag) {
    return m_pObjects ? m_pObjects->FindObject(namePart, n, tag) : nullptr;
}

CObj* CScene::FindObjectByLabel(const char* label, int16_t n) {
    return m_pObjects ? m_pObjects->FindObjectByLabel(label, n) : nullptr;
}

CObj* CScene::FindObjectByTag(int32_t tag, int16_t n) {
    return m_pObjects ? m_pObjects->FindObjectByTag(tag, n) : nullptr;
}

CObj* CScene::PickObject(int16_t x, int16_t y, int16_t n, int16_t /*unused*/, bool imageTest) {
    return m_pObjects ? m_pObjects->PickObject(x, y, n, imageTest) : nullptr;
}

CObj* CScene::PickItem(int16_t x, int16_t y) {
    return m_pObjects ? m_pObjects->PickItem(x, y) : nullptr;
}

CObj* CScene::LoadObjects(const char* path) {
    return m_pObjects ? m_pObjects->LoadObjects(path) : nullptr;
}

int16_t CScene::NextFreeGroupId() {
    return m_pObjects ? m_pObjects->NextFreeGroupId() : 1;
}

void CScene::RemoveObject(CObj* object) {
    if (m_pObjects)
        m_pObjects->RemoveObject(object);
}
