#include "sys/TextWrap.h"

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

int CountCharacters(std::string_view text) {
    int characters = 0;
    for (char c : text)
        characters += IsContinuationByte(c) ? 0 : 1;
    return characters;
}

} // namespace sys
