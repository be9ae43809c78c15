#pragma once
#include <cstddef>

// One queued script command: the verb and up to eight words, each a fixed NUL-terminated field.
// A word that was not given is an empty string.
struct CommandRecord {
    char verb[64];
    char param1[256];
    char param2[64];
    char param3[64];
    char param4[64];
    char param5[64];
    char param6[64];
    char param7[64];
    char param8[64];
};

// Copies src (null counts as empty) into a field of dstSize bytes, cutting what does not fit;
// the field is always terminated. Returns false when the text was cut.
bool CopyField(char* dst, std::size_t dstSize, const char* src);

template <std::size_t N> bool CopyField(char (&dst)[N], const char* src) {
    return CopyField(dst, N, src);
}
