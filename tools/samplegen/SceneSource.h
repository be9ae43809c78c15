#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Splits a line of the sample's sources into words at spaces and tabs; a word in double quotes keeps
// its spaces (key="a b" gives key=a b). A '#' standing alone as a word starts
// a comment (so colours like #ffd080 are words).
std::vector<std::string> SplitWords(const std::string& line);

// Compiles a scene description (see sample/README.md) into a scene file. `name` receives the scene's
// name; false with a reason (and the line number) when a line is not understood.
bool CompileScene(const std::string& source, std::string& name, std::vector<uint8_t>& bytes,
                  std::string& error);
