#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Font files of Debian's font packages that the tests read (fonts-dejavu-core, fonts-liberation2).
namespace fonttest {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kLiberationSansDir = "/usr/share/fonts/truetype/liberation2/";

std::vector<uint8_t> ReadFile(const std::string& path);

// The file with every occurrence of `from` (as ASCII and as UTF-16BE, the forms its name table holds)
// replaced by `to` of the same length: a family that no installed font has, so only a registration can find
// it.
std::vector<uint8_t> Renamed(std::vector<uint8_t> bytes, std::string_view from, std::string_view to);

} // namespace fonttest
