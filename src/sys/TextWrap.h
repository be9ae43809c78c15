#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace sys {

// How wide a piece of UTF-8 text is, in the unit the wrap's width is given in.
using TextWidth = std::function<int(std::string_view)>;

// UTF-8 text broken into lines no wider than `width`. The text's own line breaks stay. A line breaks at a
// space, which goes, or else after a slash within a word, so that a long path breaks between its folders
// (never after the slash a path starts with); a word wider than a whole line is cut between two characters,
// and a line holds at least one character.
std::string WrapText(std::string_view text, int width, const TextWidth& widthOf);

// The characters of UTF-8 text: its width in a font whose characters are all as wide.
int CountCharacters(std::string_view text);

} // namespace sys
