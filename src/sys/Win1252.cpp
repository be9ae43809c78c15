#include "sys/Win1252.h"

#include <cstdint>

namespace sys {
namespace {

// Code points of bytes 0x80..0x9F; the other bytes are Latin-1 and map to themselves.
constexpr char32_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t Cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighTable[byte - 0x80];
    return byte;
}

uint8_t UnicodeToCp1252(char32_t codePoint, uint8_t fallback) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<uint8_t>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kHighTable[i] == codePoint)
            return static_cast<uint8_t>(0x80 + i);
    }
    return fallback;
}

std::string Utf8ToWin1252(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        auto lead = static_cast<uint8_t>(utf8[i]);
        int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        if (extra < 0) { // a stray continuation byte or an invalid lead
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        size_t next = i + 1;
        bool complete = true;
        for (int k = 0; k < extra; ++k, ++next) {
            if (next >= utf8.size() || (static_cast<uint8_t>(utf8[next]) & 0xC0) != 0x80) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (static_cast<uint8_t>(utf8[next]) & 0x3F);
        }
        i = next;
        if (!complete)
            continue;
        static constexpr char32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinForLength[extra]) // overlong forms are malformed
            continue;
        // C1 controls are not text; 0 means the code point has no byte in 1252 (and 0 is not text either).
        if (cp >= 0x80 && cp <= 0x9F)
            continue;
        if (uint8_t b = UnicodeToCp1252(cp, 0))
            out += static_cast<char>(b);
    }
    return out;
}

std::string Win1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<uint8_t>(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHighTable[b - 0x80] : b);
    }
    return out;
}

} // namespace sys
