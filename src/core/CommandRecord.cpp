/*
 * Copies a string into a fixed field, cutting it and always NUL-terminating.
 */
#include "core/CommandRecord.h"

#include <cstring>

bool CopyField(char* dst, std::size_t dstSize, const char* src) {
    if (dstSize == 0)
        return false;
    if (!src)
        src = "";
    std::size_t length = std::strlen(src);
    // Length 64 into a 64-byte field is cut to 63 and returns false.
    bool fits = length < dstSize;
    if (!fits)
        length = dstSize - 1;
    std::memcpy(dst, src, length);
    dst[length] = 0;
    return fits;
}
