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

// UTF-8 text wrapped as WrapText does, in at most `maxLines` lines (at least one). A text that takes more
// has its longest stretches shortened in their middle, as little as makes it fit, with `ellipsis` in place of
// what is left out, so that the sentence around them stays whole. A stretch is a path (from a word that
// begins with one, such as "/home" or "(/tmp", over the spaces it may hold, to the last word with a slash
// before the next path or the line's end) or any other word. Should even stretches cut to a few characters
// take too many lines, lines go from the middle of the text, and a line of the ellipsis alone stands in their
// place, so that its start and its end stay.
std::string WrapTextInLines(std::string_view text, int width, int maxLines, const TextWidth& widthOf,
                            std::string_view ellipsis);

// The characters of UTF-8 text: its width in a font whose characters are all as wide.
int CountCharacters(std::string_view text);

} // namespace sys
