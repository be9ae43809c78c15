#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sys {

// The five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, as the Windows conversion does, so they find no glyph.
char32_t Cp1252ToUnicode(uint8_t byte);

// The 1252 byte for a code point, or `fallback` when the code page has none.
uint8_t UnicodeToCp1252(char32_t codePoint, uint8_t fallback = '?');

// UTF-8 (what the desktop hands us as typed text) to Windows-1252 bytes (what the game's text is).
// Characters 1252 cannot hold and malformed sequences are dropped.
std::string Utf8ToWin1252(std::string_view utf8);

// Bytes that ought to be UTF-8 but need not be (a path, as the file system holds it) as valid UTF-8: what is
// well-formed stays as it is, and each malformed part becomes U+FFFD, the replacement mark.
std::string ValidUtf8(std::string_view bytes);

// UTF-8 text with each character that `shown` refuses, and each malformed part, as a '?'.
std::string ReplaceCharacters(std::string_view utf8, const std::function<bool(char32_t)>& shown);

// Windows-1252 bytes to UTF-8 for the desktop (window title, message boxes). The five bytes 1252
// leaves undefined become the C1 control characters of the same value, as Windows maps them.
std::string Win1252ToUtf8(std::string_view text);

} // namespace sys
