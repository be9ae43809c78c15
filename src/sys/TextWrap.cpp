#include "sys/TextWrap.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace sys {
namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where the character after the one at `at` begins.
size_t NextCharacter(std::string_view text, size_t at) {
    ++at;
    while (at < text.size() && IsContinuationByte(text[at]))
        ++at;
    return at;
}

std::string_view WithoutTrailingSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Where a line may end in a line of text without breaks, each given as where the next line would begin.
struct BreakPlaces {
    std::vector<size_t> spaces;  // after each space
    std::vector<size_t> slashes; // after a slash between two characters of a word
};

BreakPlaces FindBreakPlaces(std::string_view line) {
    BreakPlaces places;
    for (size_t at = 0; at < line.size(); ++at) {
        if (line[at] == ' ')
            places.spaces.push_back(at + 1);
        else if (line[at] == '/' && at > 0 && line[at - 1] != ' ' && at + 1 < line.size() &&
                 line[at + 1] != ' ')
            places.slashes.push_back(at + 1);
    }
    return places;
}

// The last of the places after `start` and before `limit` where the line from `start` fits; `start` when
// there is none. Lines only grow from one place to the next.
size_t LastFittingPlace(std::string_view line, size_t start, size_t limit, const std::vector<size_t>& places,
                        int width, const TextWidth& widthOf) {
    size_t end = start;
    for (size_t place : places) {
        if (place <= start)
            continue;
        if (place >= limit)
            break;
        const std::string_view candidate = WithoutTrailingSpaces(line.substr(start, place - start));
        if (candidate.empty())
            continue;
        if (widthOf(candidate) > width)
            break;
        end = place;
    }
    return end;
}

// The longest start of the text that fits, cut between characters; at least its first character.
size_t FittingCharacters(std::string_view text, int width, const TextWidth& widthOf) {
    size_t end = NextCharacter(text, 0);
    for (size_t next = end; next < text.size(); end = next) {
        next = NextCharacter(text, next);
        if (widthOf(text.substr(0, next)) > width)
            break;
    }
    return end;
}

// Where the line that begins at `start` ends: at the last space that fits; when its first word alone is too
// wide, after the last slash in that word that fits; else between characters.
size_t LineEnd(std::string_view line, size_t start, const BreakPlaces& places, int width,
               const TextWidth& widthOf) {
    size_t end = LastFittingPlace(line, start, line.size() + 1, places.spaces, width, widthOf);
    if (end != start)
        return end;
    size_t wordEnd = line.size() + 1;
    for (size_t space : places.spaces)
        if (space > start && !WithoutTrailingSpaces(line.substr(start, space - start)).empty()) {
            wordEnd = space;
            break;
        }
    end = LastFittingPlace(line, start, wordEnd, places.slashes, width, widthOf);
    if (end != start)
        return end;
    return start + FittingCharacters(line.substr(start), width, widthOf);
}

// A word or a path, cut in its middle to make a text fit in fewer lines, keeps at least this many characters,
// the ellipsis among them: enough of its start and its end to tell which it is.
constexpr int kShortestCut = 12;

int LineCount(std::string_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A stretch of the text that may be cut in its middle: a word (a run of characters without a space or a line
// break), or a path with the words it holds: where it begins, its bytes, its characters.
struct Stretch {
    size_t start = 0;
    size_t size = 0;
    int characters = 0;
};

struct Word {
    size_t start = 0;
    size_t size = 0;
    int line = 0;
};

std::vector<Word> FindWords(std::string_view text) {
    std::vector<Word> words;
    int line = 0;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == ' ' || text[at] == '\n') {
            line += text[at] == '\n' ? 1 : 0;
            ++at;
            continue;
        }
        const size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\n')
            ++at;
        words.push_back({start, at - start, line});
    }
    return words;
}

// "/home", "(/tmp", "./data", "~/x": a slash before any letter or digit. ("and/or" is no path.)
bool StartsPath(std::string_view word) {
    for (char c : word) {
        if (c == '/')
            return true;
        if (std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return false;
}

bool HoldsSlash(std::string_view word) {
    return word.find('/') != std::string_view::npos;
}

// A path may hold spaces ("Quorvane Entertainment/Tavrinel 2"), and where it ends cannot be known: it is
// taken to go on to the last word with a slash before the next path or the line's end, since the words of a
// sentence seldom hold one, so that a long path is cut once, in its middle, rather than each of its words.
std::vector<Stretch> FindStretches(std::string_view text) {
    const std::vector<Word> words = FindWords(text);
    const auto wordAt = [&](size_t i) { return text.substr(words[i].start, words[i].size); };
    std::vector<Stretch> stretches;
    for (size_t first = 0; first < words.size(); ++first) {
        size_t last = first;
        if (StartsPath(wordAt(first)))
            for (size_t next = first + 1;
                 next < words.size() && words[next].line == words[first].line && !StartsPath(wordAt(next));
                 ++next)
                if (HoldsSlash(wordAt(next)))
                    last = next;
        Stretch stretch;
        stretch.start = words[first].start;
        stretch.size = words[last].start + words[last].size - stretch.start;
        stretch.characters = CountCharacters(text.substr(stretch.start, stretch.size));
        stretches.push_back(stretch);
        first = last;
    }
    return stretches;
}

// Where the character `count` characters on from the start of the text begins.
size_t AfterCharacters(std::string_view text, int count) {
    size_t at = 0;
    for (; count > 0 && at < text.size(); --count)
        at = NextCharacter(text, at);
    return at;
}

// The text with each stretch of more than `cap` characters cut to `cap`: as many of its first characters as
// of its last (one more when they are odd), the ellipsis between them.
std::string WithStretchesCut(std::string_view text, const std::vector<Stretch>& stretches, int cap,
                             std::string_view ellipsis) {
    const int kept = std::max(cap - CountCharacters(ellipsis), 2);
    std::string out;
    size_t copied = 0;
    for (const Stretch& stretch : stretches) {
        if (stretch.characters <= cap)
            continue;
        const std::string_view whole = text.substr(stretch.start, stretch.size);
        const int head = (kept + 1) / 2;
        out += text.substr(copied, stretch.start - copied);
        out += whole.substr(0, AfterCharacters(whole, head));
        out += ellipsis;
        out += whole.substr(AfterCharacters(whole, stretch.characters - (kept - head)));
        copied = stretch.start + stretch.size;
    }
    out += text.substr(copied);
    return out;
}

// The first and the last of the lines, a line of the ellipsis alone between them, `maxLines` in all; only
// the first when there is no room for the three.
std::string WithoutMiddleLines(std::string_view wrapped, int maxLines, std::string_view ellipsis) {
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        const size_t end = wrapped.find('\n', start);
        lines.push_back(wrapped.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    const size_t tail = maxLines < 3 ? 0 : size_t(maxLines - 1) / 2;
    const size_t head = maxLines < 3 ? size_t(maxLines) : size_t(maxLines) - 1 - tail;
    std::string out;
    for (size_t i = 0; i < head; ++i)
        out.append(lines[i]).append(i + 1 < head ? "\n" : "");
    if (maxLines >= 3) {
        out.append("\n").append(ellipsis);
        for (size_t i = lines.size() - tail; i < lines.size(); ++i)
            out.append("\n").append(lines[i]);
    }
    return out;
}

void WrapLine(std::string_view line, int width, const TextWidth& widthOf, std::string& out) {
    const BreakPlaces places = FindBreakPlaces(line);
    for (size_t start = 0;;) {
        const std::string_view rest = WithoutTrailingSpaces(line.substr(start));
        if (rest.empty() || widthOf(rest) <= width) {
            out += rest;
            return;
        }
        const size_t end = LineEnd(line, start, places, width, widthOf);
        out += WithoutTrailingSpaces(line.substr(start, end - start));
        start = end;
        while (start < line.size() && line[start] == ' ')
            ++start;
        if (start >= line.size())
            return;
        out += '\n';
    }
}

} // namespace

std::string WrapText(std::string_view text, int width, const TextWidth& widthOf) {
    std::string out;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        WrapLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
                 width, widthOf, out);
        if (end == std::string_view::npos)
            return out;
        out += '\n';
        start = end + 1;
    }
}

std::string WrapTextInLines(std::string_view text, int width, int maxLines, const TextWidth& widthOf,
                            std::string_view ellipsis) {
    maxLines = std::max(maxLines, 1);
    std::string wrapped = WrapText(text, width, widthOf);
    if (LineCount(wrapped) <= maxLines)
        return wrapped;
    const std::vector<Stretch> stretches = FindStretches(text);
    int longest = 0;
    for (const Stretch& stretch : stretches)
        longest = std::max(longest, stretch.characters);
    if (longest > kShortestCut) {
        const auto wrapWithStretchesCut = [&](int cap) {
            return WrapText(WithStretchesCut(text, stretches, cap, ellipsis), width, widthOf);
        };
        wrapped = wrapWithStretchesCut(kShortestCut);
        if (LineCount(wrapped) <= maxLines) {
            // The longest cap that fits, between one that does and one that does not.
            for (int fits = kShortestCut, tooLong = longest; tooLong - fits > 1;) {
                const int cap = fits + (tooLong - fits) / 2;
                std::string tried = wrapWithStretchesCut(cap);
                if (LineCount(tried) <= maxLines) {
                    fits = cap;
                    wrapped = std::move(tried);
                } else {
                    tooLong = cap;
                }
            }
            return wrapped;
        }
    }
    return WithoutMiddleLines(wrapped, maxLines, ellipsis);
}

int CountCharacters(std::string_view text) {
    int characters = 0;
    for (char c : text)
        characters += IsContinuationByte(c) ? 0 : 1;
    return characters;
}

} // namespace sys
