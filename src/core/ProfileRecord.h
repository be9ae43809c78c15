#pragma once
#include <cstddef>
#include <cstdint>

// The options and one player profile, as stored in "options.kvi" and "slot%d.kvi". Every field is a byte
// or an array of bytes, so the files carry no byte-order or padding questions; the offsets below are the
// file's, not the struct's.

constexpr int kProfileCount = 5;
constexpr int kTagSlots = 192;
constexpr int kItemSlots = 192;
constexpr int kJournalSlots = 32;
constexpr int kHogGames = 15;
constexpr int kHogListSize = 15;
constexpr int kPuzzleBlocks = 15;
constexpr int kPuzzleBlockSize = 128;
// A name fills at most 32 bytes of the file, with no terminator when it takes all 32. In memory the field
// keeps one byte more, always 0, so a name that fills the file's 32 bytes still reads as text, whole.
constexpr int kProfileNameLength = 32;
constexpr int kProfileNameSize = kProfileNameLength + 1;
// Node numbers run from 0 (no node started yet) to 99; a profile in any other node is damaged.
constexpr int kNodeLimit = 100;

// An item's parts mask takes ceil(partCount / 8) value bytes from its index on: one byte for 8 parts or
// fewer, and at most four, since the mask has 32 bits.
constexpr int ItemMaskBytes(int partCount) {
    return partCount <= 8 ? 1 : (partCount + 7) / 8 < 4 ? (partCount + 7) / 8 : 4;
}

struct OptionsBlock {
    static constexpr size_t kFileSize = 16;

    uint8_t currentProfile; // 0..4
    uint8_t musicLevel;     // tenths of full volume, 0..11
    uint8_t soundLevel;     // tenths of full volume, 0..11
    uint8_t fullScreen;     // 0..1
    uint8_t gammaLevel;     // 0..11
    uint8_t drawnCursor;    // 1: the game draws its own cursor
    uint8_t dragOffsetSide; // 0..1
    uint8_t reserved[9];    // must stay 0

    void SetDefaults();
    void SetFallback();
    bool IsInvalid() const;
    void Encode(uint8_t* out) const; // kFileSize bytes
    void Decode(const uint8_t* in);  // kFileSize bytes
};

struct ProfileRecord {
    static constexpr size_t kFileSize = 3047;

    char name[kProfileNameSize]; // empty: a free profile; name[kProfileNameLength] stays 0
    char sceneName[32];          // last scene entered, without folder and extension
    uint8_t tags[kTagSlots];
    uint8_t itemStates[kItemSlots]; // 0 never taken, 1..98 place in the bar, 99 used up
    uint8_t itemValues[kItemSlots]; // part masks, little-endian from the item's index
    uint8_t journalPages[kJournalSlots];
    uint8_t mode; // 0 casual, 1 expert
    uint8_t node;
    uint8_t tutorial; // 1: tips on
    uint8_t hintCharge;
    uint8_t skipCharge;
    uint8_t hogLists[kHogGames][kHogListSize];
    uint8_t hogFound[kHogGames][kHogListSize];
    uint8_t puzzleBlocks[kPuzzleBlocks][kPuzzleBlockSize];

    void Clear();
    bool IsInvalid() const;
    void Encode(uint8_t* out) const; // kFileSize bytes
    void Decode(const uint8_t* in);  // kFileSize bytes
};
