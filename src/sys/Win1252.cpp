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

constexpr char32_t kReplacementMark = 0xFFFD;

struct Utf8Sequence {
    size_t length; // bytes taken: the whole sequence, or the malformed part to skip (at least 1)
    bool valid;
    char32_t codePoint; // when valid
};

// The sequence at `at` (within the text). A malformed one is cut as short as Unicode's rule for replacement
// marks says: a lead byte and the continuation bytes that may follow it, up to the first that may not. So
// overlong forms, surrogates and code points past U+10FFFF are malformed too.
Utf8Sequence ReadUtf8(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80)
        return {1, true, lead};
    int extra = 0;
    uint8_t secondLow = 0x80, secondHigh = 0xBF; // what the byte after the lead may be
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {1, false, 0}; // a continuation byte without a lead, or a lead no sequence has
    }
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (at + k >= text.size())
            return {size_t(k), false, 0};
        const auto b = static_cast<uint8_t>(text[at + k]);
        if (b < (k == 1 ? secondLow : 0x80) || b > (k == 1 ? secondHigh : 0xBF))
            return {size_t(k), false, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {size_t(extra) + 1, true, cp};
}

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
    for (size_t at = 0; at < utf8.size();) {
        const Utf8Sequence sequence = ReadUtf8(utf8, at);
        at += sequence.length;
        // C1 controls are not text; 0 means the code point has no byte in 1252 (and 0 is not text either).
        if (!sequence.valid || (sequence.codePoint >= 0x80 && sequence.codePoint <= 0x9F))
            continue;
        if (uint8_t b = UnicodeToCp1252(sequence.codePoint, 0))
            out += static_cast<char>(b);
    }
    return out;
}

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const Utf8Sequence sequence = ReadUtf8(bytes, at);
        if (sequence.valid)
            out.append(bytes.substr(at, sequence.length));
        else
            AppendUtf8(out, kReplacementMark);
        at += sequence.length;
    }
    return out;
}

std::string ReplaceCharacters(std::string_view utf8, const std::function<bool(char32_t)>& shown) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const Utf8Sequence sequence = ReadUtf8(utf8, at);
        if (sequence.valid && shown(sequence.codePoint))
            out.append(utf8.substr(at, sequence.length));
        else
            out += '?';
        at += sequence.length;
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
