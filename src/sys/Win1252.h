#pragma once
#include <string>
#include <string_view>

namespace sys {

// UTF-8 (what the desktop hands us as typed text) to Windows-1252 bytes (what the game's text is).
// Characters 1252 cannot hold and malformed sequences are dropped.
std::string Utf8ToWin1252(std::string_view utf8);

// Windows-1252 bytes to UTF-8 for the desktop (window title, message boxes). The five bytes 1252
// leaves undefined become the C1 control characters of the same value, as Windows maps them.
std::string Win1252ToUtf8(std::string_view text);

} // namespace sys
