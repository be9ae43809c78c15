/*
 * Converts the options block and one profile record between their structs and the fixed byte
 * layout of their files, and checks decoded values against their ranges. Each record has one field
 * table, walked with a store or a load visitor, so encoding and decoding always use the same
 * offsets. Callers decode a whole buffer, then ask IsInvalid; SetDefaults and SetFallback supply
 * values when a file is missing or rejected.
 */
#include "core/ProfileRecord.h"

#include <cstring>

namespace {

// Visits every field with its file offset and size; encoding and decoding share this one table.
template <class Record, class Visit> void ForEachProfileField(Record& r, Visit visit) {
    // Only kProfileNameLength (32) bytes go to the file, not sizeof name (33), so the in-memory
    // terminator never takes a file byte.
    visit(0, r.name, kProfileNameLength);
    visit(32, r.sceneName, sizeof r.sceneName);
    visit(64, r.tags, sizeof r.tags);
    visit(256, r.itemStates, sizeof r.itemStates);
    visit(448, r.itemValues, sizeof r.itemValues);
    visit(640, r.journalPages, sizeof r.journalPages);
    visit(672, &r.mode, 1);
    visit(673, &r.node, 1);
    visit(674, &r.tutorial, 1);
    visit(675, &r.hintCharge, 1);
    visit(676, &r.skipCharge, 1);
    visit(677, r.hogLists, sizeof r.hogLists);
    visit(902, r.hogFound, sizeof r.hogFound);
    visit(1127, r.puzzleBlocks, sizeof r.puzzleBlocks);
}
// The last block ends at 1127 + 15 × 128 = 3047, the record's file size; a table that outgrows it
// fails to compile.
static_assert(1127 + kPuzzleBlocks * kPuzzleBlockSize == ProfileRecord::kFileSize);

template <class Record, class Visit> void ForEachOptionsField(Record& o, Visit visit) {
    visit(0, &o.currentProfile, 1);
    visit(1, &o.musicLevel, 1);
    visit(2, &o.soundLevel, 1);
    visit(3, &o.fullScreen, 1);
    visit(4, &o.gammaLevel, 1);
    visit(5, &o.drawnCursor, 1);
    visit(6, &o.dragOffsetSide, 1);
    visit(7, o.reserved, sizeof o.reserved);
}
// 7 + 9 reserved bytes = 16, the options file size.
static_assert(7 + sizeof(OptionsBlock::reserved) == OptionsBlock::kFileSize);

// A text field read as NUL-terminated text is valid only when its terminator lies inside the field.
bool FieldTerminated(const char* field, size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

auto StoreInto(uint8_t* out) {
    return [out](size_t offset, const void* field, size_t size) { std::memcpy(out + offset, field, size); };
}

auto LoadFrom(const uint8_t* in) {
    return [in](size_t offset, void* field, size_t size) { std::memcpy(field, in + offset, size); };
}

} // namespace

void OptionsBlock::SetDefaults() {
    *this = OptionsBlock{};
    musicLevel = 7;
    soundLevel = 7;
    fullScreen = 1;
    gammaLevel = 5;
    drawnCursor = 1;
}

// Differs from the defaults only in a music level of 5 instead of 7.
void OptionsBlock::SetFallback() {
    SetDefaults();
    musicLevel = 5;
}

// Any nonzero reserved byte also rejects the block.
bool OptionsBlock::IsInvalid() const {
    if (currentProfile >= kProfileCount || musicLevel > 11 || soundLevel > 11 || gammaLevel > 11)
        return true;
    if (fullScreen > 1 || drawnCursor > 1)
        return true;
    for (uint8_t b : reserved)
        if (b != 0)
            return true;
    return false;
}

void OptionsBlock::Encode(uint8_t* out) const {
    ForEachOptionsField(*this, StoreInto(out));
}

void OptionsBlock::Decode(const uint8_t* in) {
    ForEachOptionsField(*this, LoadFrom(in));
}

void ProfileRecord::Clear() {
    *this = ProfileRecord{};
}

bool ProfileRecord::IsInvalid() const {
    // A name may fill its 32 bytes (the terminator is then the in-memory byte after them); a scene name
    // cannot, since no scene's name is that long.
    if (!FieldTerminated(name, sizeof name) || !FieldTerminated(sceneName, sizeof sceneName))
        return true;
    if (node >= kNodeLimit || mode > 4 || tutorial > 1)
        return true;
    for (uint8_t state : itemStates)
        if (state > 198)
            return true;
    for (uint8_t page : journalPages)
        if (page > kJournalSlots)
            return true;
    return false;
}

void ProfileRecord::Encode(uint8_t* out) const {
    ForEachProfileField(*this, StoreInto(out));
}

void ProfileRecord::Decode(const uint8_t* in) {
    ForEachProfileField(*this, LoadFrom(in));
    // The load copies only 32 name bytes; resetting byte 32 keeps a name that fills all 32
    // readable as text.
    name[kProfileNameLength] = 0;
}
