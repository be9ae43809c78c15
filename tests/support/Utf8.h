/*
 * Checks structure only: a lead byte's high bits give a sequence length of 1 to 4, and each
 * following byte must have the form 10xxxxxx. A stray continuation byte has no length and fails.
 */
#pragma once
#include <string>

// The text is whole UTF-8: every sequence complete, none cut off at the end.
inline bool IsWholeUtf8(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80             ? 1
                              : (lead & 0xE0) == 0xC0 ? 2
                              : (lead & 0xF0) == 0xE0 ? 3
                              : (lead & 0xF8) == 0xF0 ? 4
                                                      : 0;
        if (length == 0 || at + length > text.size())
            return false;
        for (size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        at += length;
    }
    return true;
}
