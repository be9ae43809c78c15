#pragma once
#include <cstddef>

// Lower-cases both strings in place (ASCII A-Z), then finds pattern in text. Pass writable copies, or
// records whose case nobody needs afterwards; patterns given as literals must already be lower case.
char* StrStrNoCase(char* text, char* pattern);

// Copies the part of path after its last backslash (the whole path without one) into dst, truncated to
// dstSize and always terminated.
void GetFileNameOfPath(char* dst, size_t dstSize, const char* path);

// A path holding "/run/" (or "\run\" when it has no slash) becomes, in place, the text after that marker.
void StripRunPrefix(char* path);
