#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Splits a line of the sample's sources into words at spaces and tabs; a word in double quotes keeps
// its spaces (key="a b" gives key=a b). A '#' standing alone as a word starts
// a comment (so colours like #ffd080 are words).
std::vector<std::string> SplitWords(const std::string& line);

// A statement of a source file with the indented lines under it, as word lists, and the line numbers where it
// and each indented line stand.
struct SourceStatement {
    std::vector<std::string> words;
    std::vector<std::vector<std::string>> children;
    int line = 0;
    std::vector<int> childLines;
};

// Groups a source into statements: a line that starts with a blank belongs to the statement above it. Lines
// without words are skipped.
std::vector<SourceStatement> ReadStatements(const std::string& source);

// Compiles a scene description (see sample/README.md) into a scene file. `path` receives the path of the file
// in the packs ("scenes\<folder>\<name>.kvi", or what a "file" line says); false with a reason (and the line
// number) when a line is not understood.
bool CompileScene(const std::string& source, std::string& path, std::vector<uint8_t>& bytes,
                  std::string& error);

// Compiles an object file (.kvo) from object lines alone: the records one after another, closed by a zero
// tag.
bool CompileObjects(const std::string& source, std::vector<uint8_t>& bytes, std::string& error);
