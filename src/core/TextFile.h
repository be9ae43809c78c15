#pragma once
#include "core/FileStream.h"

#include <cstddef>
#include <functional>
#include <type_traits>

// Tab-separated text tables exported from a spreadsheet: one row per line (LF or CR LF), at most 1023
// characters a line, cells possibly in double quotes with inner quotes doubled. Consecutive separators
// merge, so an empty cell is not seen at all.

FileStream* OpenTextFile(const char* path);

// One line without its trailing LF and CR; null at the end of the data.
char* ReadTextLine(char* buffer, int size, FileStream* stream);

// Hands visit each row of a table, as a line: the rows after the header row, up to the first row of four
// characters or fewer, which ends the table, or until visit returns false. False when the table cannot be
// opened.
bool VisitTableRows(const char* path, const std::function<bool(const char* row)>& visit);

// Copies cell into dst (dstSize bytes, truncated, always terminated), removing the enclosing quotes of a
// quoted cell and turning every run of double quotes into a single one.
void UnquoteField(char* dst, size_t dstSize, const char* cell);

// An output of SplitFields: a buffer and its size. A null buffer ends the outputs.
struct FieldBuffer {
    char* data = nullptr;
    size_t size = 0;
};
constexpr int kMaxSplitFields = 9;

// Empties every output, then copies the words of source (its first 1023 characters), split at any of the
// separator characters, into the outputs in order, truncated to their sizes. Stops at the first null output;
// words beyond the outputs are dropped. Returns the number of words stored.
int SplitFieldsInto(const char* source, const char* separators, const FieldBuffer* outputs, int outputCount);

inline FieldBuffer AsFieldBuffer(FieldBuffer b) {
    return b;
}
inline FieldBuffer AsFieldBuffer(std::nullptr_t) {
    return {};
}
template <size_t N> FieldBuffer AsFieldBuffer(char (&array)[N]) {
    return {array, N};
}

// SplitFields(line, "\t\n", name, value, nullptr) with char arrays (their sizes are taken from the type),
// FieldBuffer{pointer, size} for other buffers, or nullptr.
template <class... Outputs>
int SplitFields(const char* source, const char* separators, Outputs&&... outputs) {
    static_assert(sizeof...(Outputs) <= kMaxSplitFields, "at most nine outputs");
    const FieldBuffer buffers[] = {AsFieldBuffer(outputs)..., FieldBuffer{}};
    return SplitFieldsInto(source, separators, buffers, int(sizeof...(Outputs)));
}
