#include "core/State.h"

#include "core/AppGlobals.h"
#include "core/CoreSeams.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/PathResolver.h"
#include "core/SaveFile.h"
#include "core/StringUtil.h"
#include "sys/InstanceLock.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

CState* g_pState = nullptr;

namespace {

constexpr const char* kMakerFolder = "Quorvane Entertainment";
constexpr float kFullMeter = 90.0f;

std::string GetDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the base-directory convention says.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || !home[0]) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : ".";
    }
    return std::string(home) + "/.local/share";
}

void CreateSaveFolder() {
    std::error_code error;
    std::filesystem::create_directories(CState::GetSaveFolder(), error);
    if (error)
        LogFailure("save - cannot create %s: %s", CState::GetSaveFolder().c_str(), error.message().c_str());
}

uint8_t ToCharge(float meter) {
    if (!(meter > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::min(meter, kFullMeter));
}

bool InSlots(int16_t index, int count, int slots) {
    return index >= 0 && index + count <= slots;
}

void CopyName(char* field, size_t size, const char* name) {
    std::memset(field, 0, size);
    CopyBounded(field, size, name ? name : "");
}

// Copies block n of a table out; a number without a block gives zeros and false.
template <size_t Count, size_t Size>
bool ReadSlot(const uint8_t (&blocks)[Count][Size], int16_t n, uint8_t* out) {
    if (!InSlots(n, 1, Count)) {
        std::memset(out, 0, Size);
        return false;
    }
    std::memcpy(out, blocks[n], Size);
    return true;
}

// Stores block n, or zeroes it when data is null; a number without a block changes nothing.
template <size_t Count, size_t Size>
void WriteSlot(uint8_t (&blocks)[Count][Size], int16_t n, const uint8_t* data) {
    if (!InSlots(n, 1, Count))
        return;
    if (data)
        std::memcpy(blocks[n], data, Size);
    else
        std::memset(blocks[n], 0, Size);
}

} // namespace

CState::CState() {
    m_options.SetDefaults();
    m_storedOptions = m_options;
    for (ProfileRecord& profile : m_profiles)
        profile.Clear();
    m_settled.Clear();
    g_pState = this;
}

CState::~CState() {
    if (g_pState == this)
        g_pState = nullptr;
}

std::string CState::GetSaveFolder() {
    // Named as the lock file is, so a title can neither climb out of the maker's folder nor name it.
    return GetDataHome() + "/" + kMakerFolder + "/" + sys::InstanceLock::SafeName(g_szGameTitle);
}

std::string CState::GetOptionsPath() {
    return ResolveLoosePath((GetSaveFolder() + "/options.kvi").c_str());
}

std::string CState::GetProfilePath(int profile) {
    char name[32];
    std::snprintf(name, sizeof name, "/slot%d.kvi", profile);
    return ResolveLoosePath((GetSaveFolder() + name).c_str());
}

void CState::LoadOptions() {
    uint8_t bytes[OptionsBlock::kFileSize];
    size_t length = 0;
    // What is no file (a folder, a FIFO...) counts as no options file until MendOptionsFile sets it aside.
    m_optionsFound = ReadSaveFile(GetOptionsPath(), bytes, sizeof bytes, length, &m_nOptionsReadError);
    if (m_optionsFound != SaveFileRead::Read) {
        CreateSaveFolder();
        return;
    }
    const bool whole = length == sizeof bytes;
    if (whole)
        m_options.Decode(bytes);
    if (!whole || OptionsInvalid())
        m_options.SetFallback();
    m_storedOptions = m_options;
}

void CState::MendOptionsFile() {
    const std::string path = GetOptionsPath();
    if (m_optionsFound == SaveFileRead::Unreadable) {
        TellPlayer("The options file " + path + " could not be read (" + std::strerror(m_nOptionsReadError) +
                   "): it is left as it is, and the game runs on the default options without saving them.");
        return;
    }
    if (m_optionsFound != SaveFileRead::NotAFile || !m_bSavingEnabled)
        return;
    m_optionsFound = SaveFileRead::Missing;
    const std::string kind = DescribeNonFile(path);
    if (kind.empty()) // gone, or made a file, since it was looked at
        return;
    std::string aside;
    if (!SetAside(path, &aside)) {
        SaveOptions(); // refused, and the player told what stands there
        return;
    }
    // One message for both: a failed save told apart would speak of the file before, which is set aside.
    std::string failure;
    const bool saved = WriteOptions(&failure);
    std::string told =
        "The options file " + path + " was damaged (it was " + kind + "): it is kept as " + aside;
    if (saved) {
        told += ", and new options were saved.";
    } else {
        told += ". The game runs on the default options, which could not be saved: " + failure + ".";
        m_bSaveFailureTold = true;
    }
    TellPlayer(told);
}

void CState::SaveOptions() {
    WriteOptions();
}

bool CState::WriteOptions(std::string* failure) {
    // The player was told at start that the file is left as it is.
    if (m_optionsFound == SaveFileRead::Unreadable) {
        DebugLog("SaveOptions - %s could not be read and is not replaced", GetOptionsPath().c_str());
        if (failure)
            *failure = GetOptionsPath() + " could not be read, so it is not replaced";
        return false;
    }
    uint8_t bytes[OptionsBlock::kFileSize];
    m_options.Encode(bytes);
    const bool written = failure ? TryWriteSaveFile(GetOptionsPath(), bytes, sizeof bytes, *failure)
                                 : WriteSaveFile(GetOptionsPath(), bytes, sizeof bytes, "your options");
    if (written)
        m_storedOptions = m_options;
    return written;
}

void CState::SaveChangedOptions() {
    uint8_t current[OptionsBlock::kFileSize], stored[OptionsBlock::kFileSize];
    m_options.Encode(current);
    m_storedOptions.Encode(stored);
    if (std::memcmp(current, stored, sizeof current) != 0)
        SaveOptions();
}

bool CState::TryWriteSaveFile(const std::string& path, const uint8_t* bytes, size_t size,
                              std::string& failure) {
    if (!m_bSavingEnabled) {
        failure = "the game runs without saving";
        return false;
    }
    CreateSaveFolder();
    return WriteFileAtomically(path, bytes, size, &failure);
}

// A full disk or a folder gone read-only must not lose progress in silence: the old file stays (the write is
// atomic) and the player hears of it, and why, once a run, not at every later save.
bool CState::WriteSaveFile(const std::string& path, const uint8_t* bytes, size_t size, const char* what) {
    if (!m_bSavingEnabled)
        return false;
    std::string failure;
    if (TryWriteSaveFile(path, bytes, size, failure))
        return true;
    if (m_bSaveFailureTold)
        return false;
    m_bSaveFailureTold = true;
    TellPlayer(std::string("The game could not save ") + what + ": " + failure + ".");
    return false;
}

void CState::SaveProfile() {
    if (IsScriptInFlight()) {
        DebugLog("SaveProfile - held back until the running script ends");
        return;
    }
    WriteProfile();
}

void CState::CommitProfile() {
    WriteProfile();
}

void CState::WriteProfile() {
    ProfileRecord& profile = GetCurrentProfile();
    if (profile.name[0] == 0)
        return;
    CopyMeterCharges(profile);
    // A name or scene name without its terminator would make the file load as damaged.
    profile.name[sizeof profile.name - 1] = 0;
    profile.sceneName[sizeof profile.sceneName - 1] = 0;
    uint8_t bytes[ProfileRecord::kFileSize];
    profile.Encode(bytes);
    WriteSaveFile(GetProfilePath(CurrentIndex()), bytes, sizeof bytes, "your progress");
    SettleProfile();
}

bool CState::IsScriptInFlight() {
    if (g_pEventLoop && g_pEventLoop->IsBusy())
        return true;
    const IScriptDialogue* dialogue = ScriptDialogue();
    if (dialogue && dialogue->IsRunning())
        return true;
    // The script that asked a question ends with the answer, which may run more of it.
    const IScriptScenes* scenes = ScriptScenes();
    return scenes && scenes->AwaitsAnswer();
}

void CState::KeepSettledProfile() {
    if (!IsScriptInFlight())
        SettleProfile();
}

void CState::SettleProfile() {
    m_settled = GetCurrentProfile();
    CopyMeterCharges(m_settled);
    m_nSettledSlot = CurrentIndex();
}

// The meters go back too: a skip that a taken-back win used up is the player's again.
void CState::RollBackToSettledProfile() {
    if (m_nSettledSlot != CurrentIndex())
        return;
    GetCurrentProfile() = m_settled;
    SetInventoryMeters(m_settled.hintCharge, m_settled.skipCharge);
}

// The bar's meters are floats; the profile keeps whole units.
void CState::CopyMeterCharges(ProfileRecord& profile) const {
    if (const IScriptInventory* bar = ScriptInventory()) {
        float hint = 0.0f, skip = 0.0f;
        bar->GetMeterCharges(hint, skip);
        profile.hintCharge = ToCharge(hint);
        profile.skipCharge = ToCharge(skip);
    }
}

int CState::LoadProfile() {
    const int result = ReadProfile();
    SettleProfile();
    return result;
}

int CState::ReadProfile() {
    ProfileRecord& profile = GetCurrentProfile();
    // One byte more than a record, so a longer file shows.
    uint8_t bytes[ProfileRecord::kFileSize + 1];
    size_t length = 0;
    int error = 0;
    const std::string path = GetProfilePath(CurrentIndex());
    switch (ReadSaveFile(path, bytes, sizeof bytes, length, &error)) {
        case SaveFileRead::Missing:
            return kProfileMissing;
        case SaveFileRead::Unreadable:
            // Perhaps a player's whole progress, kept from the game by its rights: it is neither read nor,
            // since it is there, replaced.
            LogFailure("profile - %s cannot be read: %s", path.c_str(), std::strerror(error));
            m_nReadError = error;
            return kProfileUnreadable;
        case SaveFileRead::NotAFile: // read as damaged, with no byte, so it is moved aside
        case SaveFileRead::Read:
            break;
    }
    ProfileRecord loaded;
    if (length == ProfileRecord::kFileSize)
        loaded.Decode(bytes);
    if (length != ProfileRecord::kFileSize || loaded.IsInvalid()) {
        profile.Clear();
        return kProfileDamaged;
    }
    profile = loaded;
    SetInventoryMeters(profile.hintCharge, profile.skipCharge);
    return kProfileLoaded;
}

// Memory and files move together or not at all: a record moved in memory alone would be saved over
// whatever file keeps its new slot.
bool CState::MoveProfile(int16_t from, int16_t to) {
    if (from < 0 || from >= kProfileCount || to < 0 || to >= kProfileCount || from == to)
        return false;
    const std::string source = GetProfilePath(from);
    const std::string destination = GetProfilePath(to);
    // Like the platform the game was made for, a move never replaces what stands at a slot's name.
    if (AnythingAt(destination)) {
        DebugLog("MoveProfile - %s exists", destination.c_str());
        return false;
    }
    // A profile not saved yet moves in memory alone; what is no profile file, or cannot be read, stays.
    if (AnythingAt(source)) {
        if (!RegularFileOpens(source)) {
            DebugLog("MoveProfile - %s is no profile that can be read", source.c_str());
            return false;
        }
        if (std::rename(source.c_str(), destination.c_str()) != 0) {
            LogFailure("profile - cannot move %s to %s: %s", source.c_str(), destination.c_str(),
                       std::strerror(errno));
            return false;
        }
    }
    m_profiles[to] = m_profiles[from];
    m_profiles[from].Clear();
    if (m_nSettledSlot == from)
        m_nSettledSlot = to;
    else if (m_nSettledSlot == to)
        m_nSettledSlot = -1;
    return true;
}

bool CState::IsSlotFree(int slot) const {
    return slot >= 0 && slot < kProfileCount && m_profiles[slot].name[0] == 0 &&
           !AnythingAt(GetProfilePath(slot));
}

void CState::DeleteProfile() {
    GetCurrentProfile().Clear();
    SettleProfile();
    std::string path = GetProfilePath(CurrentIndex());
    if (RegularFileOpens(path))
        std::remove(path.c_str());
}

bool CState::SetAsideDamagedProfile(std::string* asidePath) {
    GetCurrentProfile().Clear();
    SettleProfile();
    // Whatever stands there, a folder too: a profile can be saved at the path only once it is free.
    return SetAside(GetProfilePath(CurrentIndex()), asidePath);
}

void CState::NewGame() {
    ProfileRecord& profile = GetCurrentProfile();
    char name[kProfileNameSize];
    CopyName(name, sizeof name, profile.name);
    uint8_t mode = profile.mode;
    profile.Clear();
    std::memcpy(profile.name, name, sizeof name);
    profile.mode = mode;
    SetInventoryMeters(kFullMeter, 0.0f);
}

void CState::ResetProgress() {
    ProfileRecord& profile = GetCurrentProfile();
    std::memset(profile.sceneName, 0, sizeof profile.sceneName);
    std::memset(profile.tags, 0, sizeof profile.tags);
    std::memset(profile.itemStates, 0, sizeof profile.itemStates);
    std::memset(profile.itemValues, 0, sizeof profile.itemValues);
    std::memset(profile.journalPages, 0, sizeof profile.journalPages);
    std::memset(profile.hogLists, 0, sizeof profile.hogLists);
    std::memset(profile.hogFound, 0, sizeof profile.hogFound);
    std::memset(profile.puzzleBlocks, 0, sizeof profile.puzzleBlocks);
    profile.hintCharge = static_cast<uint8_t>(kFullMeter);
    profile.skipCharge = 0;
    SetInventoryMeters(kFullMeter, 0.0f);
}

bool CState::OptionsInvalid() const {
    return m_options.IsInvalid();
}

bool CState::ProfileInvalid() const {
    return GetCurrentProfile().IsInvalid();
}

ProfileRecord& CState::GetProfile(int profile) {
    return m_profiles[profile >= 0 && profile < kProfileCount ? profile : 0];
}

const ProfileRecord& CState::GetCurrentProfile() const {
    return m_profiles[CurrentIndex()];
}

// The options' owners may write any byte there; a number without a profile means profile 0.
int CState::CurrentIndex() const {
    return m_options.currentProfile < kProfileCount ? m_options.currentProfile : 0;
}

void CState::SetInventoryMeters(float hint, float skip) {
    if (IScriptInventory* bar = ScriptInventory())
        bar->SetMeterCharges(hint, skip);
}

uint8_t CState::GetTagByte(int16_t index) const {
    return InSlots(index, 1, kTagSlots) ? GetCurrentProfile().tags[index] : 0;
}

void CState::SetTagByte(int16_t index, uint8_t value) {
    if (InSlots(index, 1, kTagSlots))
        GetCurrentProfile().tags[index] = value;
}

void CState::GetItem(int16_t index, int16_t partCount, int16_t* state, uint32_t* mask) const {
    const ProfileRecord& profile = GetCurrentProfile();
    int bytes = ItemMaskBytes(partCount);
    int16_t itemState = 0;
    uint32_t itemMask = 0;
    if (InSlots(index, bytes, kItemSlots)) {
        itemState = profile.itemStates[index];
        for (int i = 0; i < bytes; ++i)
            itemMask |= uint32_t(profile.itemValues[index + i]) << (8 * i);
    }
    if (state)
        *state = itemState;
    if (mask)
        *mask = itemMask;
}

void CState::SetItem(int16_t index, int16_t state, uint32_t mask, int16_t partCount) {
    int bytes = ItemMaskBytes(partCount);
    if (!InSlots(index, bytes, kItemSlots))
        return;
    ProfileRecord& profile = GetCurrentProfile();
    profile.itemStates[index] = static_cast<uint8_t>(state);
    for (int i = 0; i < bytes; ++i)
        profile.itemValues[index + i] = static_cast<uint8_t>(mask >> (8 * i));
}

uint8_t CState::GetJournalPage(int16_t index) const {
    return InSlots(index, 1, kJournalSlots) ? GetCurrentProfile().journalPages[index] : 0;
}

void CState::SetJournalPage(int16_t index, uint8_t page) {
    if (InSlots(index, 1, kJournalSlots))
        GetCurrentProfile().journalPages[index] = page;
}

void CState::GetSceneName(char* out) const {
    const ProfileRecord& profile = GetCurrentProfile();
    CopyName(out, sizeof profile.sceneName, profile.sceneName);
}

void CState::SetSceneName(const char* name) {
    ProfileRecord& profile = GetCurrentProfile();
    CopyName(profile.sceneName, sizeof profile.sceneName, name);
}

uint8_t CState::GetNode() const {
    return GetCurrentProfile().node;
}

void CState::SetNode(uint8_t node) {
    GetCurrentProfile().node = node;
}

uint8_t CState::GetMode() const {
    return GetCurrentProfile().mode;
}

bool CState::IsTutorialOff() const {
    return GetCurrentProfile().tutorial == 0;
}

void CState::SetTutorialOff(bool off) {
    GetCurrentProfile().tutorial = off ? 0 : 1;
}

bool CState::GetPuzzleState(int16_t n, uint8_t* out) const {
    if (!ReadSlot(GetCurrentProfile().puzzleBlocks, n, out))
        return false;
    return std::any_of(out, out + kPuzzleBlockSize, [](uint8_t b) { return b != 0; });
}

void CState::SetPuzzleState(int16_t n, const uint8_t* block) {
    WriteSlot(GetCurrentProfile().puzzleBlocks, n, block);
}

void CState::ClearPuzzleState(int16_t n) {
    WriteSlot(GetCurrentProfile().puzzleBlocks, n, nullptr);
}

void CState::GetHogList(int16_t n, uint8_t* out) const {
    ReadSlot(GetCurrentProfile().hogLists, n, out);
}

void CState::SetHogList(int16_t n, const uint8_t* list) {
    WriteSlot(GetCurrentProfile().hogLists, n, list);
}

void CState::ClearHogList(int16_t n) {
    WriteSlot(GetCurrentProfile().hogLists, n, nullptr);
}

void CState::GetHogFound(int16_t n, uint8_t* out) const {
    ReadSlot(GetCurrentProfile().hogFound, n, out);
}

void CState::SetHogFound(int16_t n, const uint8_t* found) {
    WriteSlot(GetCurrentProfile().hogFound, n, found);
}

void CState::ClearHogFound(int16_t n) {
    WriteSlot(GetCurrentProfile().hogFound, n, nullptr);
}
