/*
 * ASCII-only string helpers for fixed-size record fields and paths: case-insensitive compare and
 * search, bounded copies, and in-place path trimming. GetFileNameOfPath copies through
 * CopyBounded, so it truncates and terminates the same way.
 */
#include "core/StringUtil.h"

#include <algorithm>
#include <cstring>

namespace {

void LowerInPlace(char* s) {
    for (; *s; ++s)
        *s = LowerAscii(*s);
}

} // namespace

std::string LowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerAscii(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

void CopyBounded(char* dst, size_t dstSize, std::string_view text) {
    if (!dst || dstSize == 0)
        return;
    // One byte is kept for the terminator: "abcdef" into a 4-byte field gives "abc".
    const size_t length = std::min(text.size(), dstSize - 1);
    std::memcpy(dst, text.data(), length);
    dst[length] = '\0';
}

char* StrStrNoCase(char* text, char* pattern) {
    if (!text || !pattern)
        return nullptr;
    // Both strings stay lower-cased after the call; the result points into text.
    LowerInPlace(text);
    LowerInPlace(pattern);
    return std::strstr(text, pattern);
}

void GetFileNameOfPath(char* dst, size_t dstSize, const char* path) {
    if (!path)
        path = "";
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    CopyBounded(dst, dstSize, name);
}

void StripRunPrefix(char* path) {
    if (!path)
        return;
    // Any '/' picks the slash marker, so a path mixing both separators is searched only for
    // "/run/".
    const char* marker = std::strchr(path, '/') ? "/run/" : "\\run\\";
    char* found = std::strstr(path, marker);
    if (!found)
        return;
    const char* rest = found + std::strlen(marker);
    // The ranges overlap, hence memmove; the +1 moves the terminator. "/g/run/data/a.kvi" becomes
    // "data/a.kvi".
    std::memmove(path, rest, std::strlen(rest) + 1);
}
