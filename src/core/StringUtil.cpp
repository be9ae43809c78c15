#include "core/StringUtil.h"

#include <cstring>

namespace {

void LowerAscii(char* s) {
    for (; *s; ++s)
        if (*s >= 'A' && *s <= 'Z')
            *s = char(*s - 'A' + 'a');
}

void CopyBounded(char* dst, size_t dstSize, const char* src, size_t length) {
    if (!dst || dstSize == 0)
        return;
    if (length >= dstSize)
        length = dstSize - 1;
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

} // namespace

char* StrStrNoCase(char* text, char* pattern) {
    if (!text || !pattern)
        return nullptr;
    LowerAscii(text);
    LowerAscii(pattern);
    return std::strstr(text, pattern);
}

void GetFileNameOfPath(char* dst, size_t dstSize, const char* path) {
    if (!path)
        path = "";
    const char* slash = std::strrchr(path, '\\');
    const char* name = slash ? slash + 1 : path;
    CopyBounded(dst, dstSize, name, std::strlen(name));
}

void StripRunPrefix(char* path) {
    if (!path)
        return;
    const char* marker = std::strchr(path, '/') ? "/run/" : "\\run\\";
    char* found = std::strstr(path, marker);
    if (!found)
        return;
    const char* rest = found + std::strlen(marker);
    std::memmove(path, rest, std::strlen(rest) + 1);
}
