#pragma once
#include "core/ProfileRecord.h"
#include "core/SaveFile.h"

#include <cstdint>
#include <string>

// What CState::LoadProfile found.
enum ProfileLoad {
    kProfileLoaded = 0,
    kProfileMissing = 1, // no file: the record is left as it was
    kProfileDamaged = 2, // a damaged file, or something else that is no file: the record is zeroed
    kProfileUnreadable = 3,
};

// Options and the five player profiles, and their save files. The current profile is the one the
// options name; every profile accessor works on it. Indices outside a field's slots read 0 and are
// not written.
class CState {
public:
    CState();
    virtual ~CState();
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    // The settings' owners (entry point, device, interface, dialogs) read and change these directly
    // and call SaveOptions after a change.
    OptionsBlock m_options;

    // "<data home>/Quorvane Entertainment/<game title>", data home being $XDG_DATA_HOME or ~/.local/share;
    // the title as one name, as the lock file takes it (sys::InstanceLock::SafeName), so it stays in that
    // folder.
    static std::string GetSaveFolder();
    static std::string GetOptionsPath();
    static std::string GetProfilePath(int profile);

    void LoadOptions();
    // Once the save folder is known to take the game's files (its lock taken), for what LoadOptions found
    // where the options file belongs and could not read: what is no file there (a folder, a FIFO, a link
    // that cannot be followed...) is set aside as a damaged profile is and new options are written in its
    // place; a file that cannot be read is left as it is, and the options are not saved over it. Either way
    // the player is told, in one message, which also says why new options could not be written (a full
    // disk), should they not be.
    void MendOptionsFile();
    // Both saves keep the old file when the new one cannot be written whole; the first such failure of a
    // run is told to the player.
    void SaveOptions();
    // Saves the options when they differ from what was last read or written: at quit, for the settings that
    // take effect at once and are written later, if ever (the options dialog's, the script's).
    void SaveChangedOptions();
    // Writes the current profile, with the inventory bar's meters, unless it has no name. Progress is kept
    // whole: while a script is in flight (see IsScriptInFlight) nothing is written, since the script's own
    // end saves; the record written becomes the settled one.
    void SaveProfile();
    // Writes the current profile now, whatever runs, and takes it as the settled one: for the player's own
    // choices in the profile dialogs and for the save at quit.
    void CommitProfile();
    // A ProfileLoad. A file that cannot be read leaves the record unchanged, as no file does; its reason is
    // then LastReadError. The record is then the settled one.
    int LoadProfile();
    int LastReadError() const { return m_nReadError; }
    // Moves the record and its slot file. False, and nothing moved, when anything stands at the
    // destination's file name, or what stands at the source's is no profile file that can be read, or the
    // file cannot be moved.
    bool MoveProfile(int16_t from, int16_t to);
    // No profile in memory, and nothing on disk at the slot's file name: a new player may go there.
    bool IsSlotFree(int slot) const;
    void DeleteProfile();
    // For a profile file that loaded as damaged: zeroes the current record, as DeleteProfile does, but
    // renames what stands at the slot's path, a file or anything else that cannot be read as a profile, to
    // "slot<n>.kvi.damaged" (or ".damaged<k>" when that name is taken) instead of removing it, so nothing is
    // lost for good; `aside` tells the name it was given. False when it is still there: it could not be
    // moved.
    bool SetAsideDamagedProfile(std::string* aside = nullptr);
    void NewGame();
    void ResetProgress();
    // A script is in flight while the main interpreter runs or holds commands, a conversation is on screen
    // or still runs the script of one of its lines, or a question waits for its answer: what it has changed
    // so far is half of something.
    static bool IsScriptInFlight();
    // Takes the current record as the settled one when no script is in flight; called once a frame.
    void KeepSettledProfile();
    // For a quit in the middle of a script: the current record goes back to the settled one, so the script
    // leaves no trace. What is written into the record afterwards (the block of a mini-game still open)
    // stays.
    void RollBackToSettledProfile();

    bool OptionsInvalid() const;
    bool ProfileInvalid() const;

    // Off when the save folder cannot be written: the saves then write nothing (and report nothing).
    void SetSavingEnabled(bool enabled) { m_bSavingEnabled = enabled; }
    bool IsSavingEnabled() const { return m_bSavingEnabled; }

    ProfileRecord& GetProfile(int profile);
    ProfileRecord& GetCurrentProfile() { return m_profiles[CurrentIndex()]; }
    const ProfileRecord& GetCurrentProfile() const;

    uint8_t GetTagByte(int16_t index) const;
    void SetTagByte(int16_t index, uint8_t value);
    // The parts mask takes ceil(partCount / 8) bytes from the index on (one byte for 8 parts or fewer, at
    // most four). An item whose bytes do not all fit the slots reads state and mask 0 and is not written.
    void GetItem(int16_t index, int16_t partCount, int16_t* state, uint32_t* mask) const;
    void SetItem(int16_t index, int16_t state, uint32_t mask, int16_t partCount);
    uint8_t GetJournalPage(int16_t index) const;
    void SetJournalPage(int16_t index, uint8_t page);
    // out holds at least 32 bytes.
    void GetSceneName(char* out) const;
    void SetSceneName(const char* name);
    uint8_t GetNode() const;
    void SetNode(uint8_t node);
    uint8_t GetMode() const;
    bool IsTutorialOff() const;
    void SetTutorialOff(bool off);

    // Block n is kPuzzleBlockSize bytes; true when any of its bytes is nonzero.
    bool GetPuzzleState(int16_t n, uint8_t* out) const;
    void SetPuzzleState(int16_t n, const uint8_t* block);
    void ClearPuzzleState(int16_t n);
    // Lists and found flags are kHogListSize bytes per hidden-object game.
    void GetHogList(int16_t n, uint8_t* out) const;
    void SetHogList(int16_t n, const uint8_t* list);
    void ClearHogList(int16_t n);
    void GetHogFound(int16_t n, uint8_t* out) const;
    void SetHogFound(int16_t n, const uint8_t* found);
    void ClearHogFound(int16_t n);
    // The profile keeps no hidden-object parameters; the hidden-object game still calls these.
    void GetHogParams(int16_t, uint8_t*) const {}
    void SetHogParams(int16_t, const uint8_t*) {}
    void ClearHogParams(int16_t) {}

private:
    int CurrentIndex() const;
    void SetInventoryMeters(float hint, float skip);
    // False when nothing was written; `failure` then tells why, naming the path.
    bool TryWriteSaveFile(const std::string& path, const uint8_t* bytes, size_t size, std::string& failure);
    // The same, the first failure of a run told to the player (none while saving is off). `what` names the
    // save for the player: "your options", "your progress".
    bool WriteSaveFile(const std::string& path, const uint8_t* bytes, size_t size, const char* what);
    // With `failure`, a failure is not told but handed back, for the caller to tell.
    bool WriteOptions(std::string* failure = nullptr);
    void WriteProfile();
    int ReadProfile();
    void SettleProfile();
    void CopyMeterCharges(ProfileRecord& profile) const;

    ProfileRecord m_profiles[kProfileCount];
    // The current profile as it stood when no script was in flight last, and its slot (-1: none yet).
    ProfileRecord m_settled;
    int m_nSettledSlot = -1;
    // The options as last read from or written to their file.
    OptionsBlock m_storedOptions;
    // What LoadOptions found at the options file's path, and why it could not be read.
    SaveFileRead m_optionsFound = SaveFileRead::Missing;
    int m_nOptionsReadError = 0;
    bool m_bSavingEnabled = true;
    bool m_bSaveFailureTold = false;
    int m_nReadError = 0;
};

extern CState* g_pState;
