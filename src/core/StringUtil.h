#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// ASCII case folding only: text is Windows-1252 and the game never folds the letters above 127.
inline char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
std::string LowerCopy(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

// Copies text into a fixed-size field: truncated to dstSize - 1 characters and always terminated.
void CopyBounded(char* dst, size_t dstSize, std::string_view text);

// Lower-cases both strings in place (ASCII A-Z), then finds pattern in text. Pass writable copies, or
// records whose case nobody needs afterwards; patterns given as literals must already be lower case.
char* StrStrNoCase(char* text, char* pattern);

// Copies the part of path after its last backslash (the whole path without one) into dst, truncated to
// dstSize and always terminated.
void GetFileNameOfPath(char* dst, size_t dstSize, const char* path);

// A path holding "/run/" (or "\run\" when it has no slash) becomes, in place, the text after that marker.
void StripRunPrefix(char* path);
