#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sys {

// The game's text is Windows-1252. The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control of the same value, as the Windows conversion does, so they find no glyph.
char32_t Cp1252ToUnicode(uint8_t byte);

// The 1252 byte for a code point, or `fallback` when the code page has none.
uint8_t UnicodeToCp1252(char32_t codePoint, uint8_t fallback = '?');

// Converts 1252 text to UTF-8 (for libraries that take UTF-8 names).
std::string Cp1252ToUtf8(std::string_view text);

// Converts UTF-8 to 1252; characters the code page lacks and malformed sequences become `fallback`.
std::string Utf8ToCp1252(std::string_view text, uint8_t fallback = '?');

} // namespace sys
