#pragma once
#include "core/ProfileRecord.h"

#include <cstdint>
#include <string>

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

    // "<data home>/Quorvane Entertainment/<game title>", data home being $XDG_DATA_HOME or ~/.local/share.
    static std::string GetSaveFolder();
    static std::string GetOptionsPath();
    static std::string GetProfilePath(int profile);

    void LoadOptions();
    void SaveOptions();
    // Writes the current profile, with the inventory bar's meters, unless it has no name.
    void SaveProfile();
    // 0 loaded; 1 no file (record unchanged); 2 damaged (record zeroed).
    int LoadProfile();
    void MoveProfile(int16_t from, int16_t to);
    void DeleteProfile();
    void NewGame();
    void ResetProgress();
    bool OptionsInvalid() const;
    bool ProfileInvalid() const;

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

    ProfileRecord m_profiles[kProfileCount];
};

extern CState* g_pState;
