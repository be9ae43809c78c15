/*
 * Reads font files whole and renames a family inside a file's bytes by plain substitution, once as
 * ASCII and once as UTF-16BE.
 */
#include "FontTestFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace fonttest {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened gives an empty vector rather than an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

void ReplaceAll(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& from,
                const std::vector<uint8_t>& to) {
    auto at = bytes.begin();
    while ((at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end()) {
        // The replacement is written over the match in place, so the file keeps its length and
        // offsets only when `to` is as long as `from`. The search resumes after the written text.
        std::copy(to.begin(), to.end(), at);
        at += static_cast<std::ptrdiff_t>(to.size());
    }
}

std::vector<uint8_t> Utf16(std::string_view text) {
    std::vector<uint8_t> out;
    for (char c : text) {
        // The high byte comes first, so 'A' becomes 00 41; this is right only for ASCII text.
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

} // namespace

std::vector<uint8_t> Renamed(std::vector<uint8_t> bytes, std::string_view from, std::string_view to) {
    ReplaceAll(bytes, std::vector<uint8_t>(from.begin(), from.end()),
               std::vector<uint8_t>(to.begin(), to.end()));
    ReplaceAll(bytes, Utf16(from), Utf16(to));
    return bytes;
}

} // namespace fonttest
