/*
 * Converts between Windows-1252 bytes and Unicode code points, and between 1252 text and UTF-8.
 * Only 0x80..0x9F goes through a table; every other byte equals its code point. UTF-8 input is
 * decoded one sequence at a time, and each code point is then mapped back to a byte.
 */
#include "sys/FontCodePage.h"

namespace sys {

namespace {

// 0x80..0x9F, the only range where 1252 differs from Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char32_t Cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

uint8_t UnicodeToCp1252(char32_t codePoint, uint8_t fallback) {
    // The C1 range falls through to the table search, so U+0081 finds its own byte while U+0080,
    // absent from the table, gets the fallback.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<uint8_t>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint)
            return static_cast<uint8_t>(0x80 + i);
    }
    return fallback;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        char32_t cp = Cp1252ToUnicode(static_cast<uint8_t>(c));
        // Every code point from the table is below 0x10000, so at most three bytes are needed:
        // 0x80 gives U+20AC, which gives E2 82 AC, and 0xE9 gives C3 A9.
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
    return out;
}

std::string Utf8ToCp1252(std::string_view text, uint8_t fallback) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        // Length 0 marks a stray continuation byte or a lead above 0xF7; such a sequence is then
        // treated as invalid.
        int length = lead < 0x80             ? 1
                     : (lead & 0xE0) == 0xC0 ? 2
                     : (lead & 0xF0) == 0xE0 ? 3
                     : (lead & 0xF8) == 0xF0 ? 4
                                             : 0;
        char32_t cp = length == 1   ? lead
                      : length == 2 ? (lead & 0x1F)
                      : length == 3 ? (lead & 0x0F)
                                    : (lead & 0x07);
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            uint8_t next = static_cast<uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // A bad or truncated sequence gives one fallback and skips only its lead byte, so the next
        // byte is tried as a lead.
        if (!valid) {
            out += static_cast<char>(fallback);
            ++i;
            continue;
        }
        out += static_cast<char>(UnicodeToCp1252(cp, fallback));
        i += length;
    }
    return out;
}

} // namespace sys
