#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Layout of a pack file (little-endian):
//   0    int32   entry count N
//   4    28      unused
//   32   N x 288 directory entries: 256-byte NUL-terminated relative path (backslashes),
//                uint32 data offset from the start of the pack, uint32 data size, 24 unused bytes
// File data lies wherever the offsets say; nothing else of the pack is read.
constexpr int kPackHeaderSize = 32;
constexpr int kPackEntrySize = 288;
constexpr int kPackNameSize = 256;
constexpr int kPackEntryOffsetField = 256;
constexpr int kPackEntrySizeField = 260;

struct PackSourceFile {
    std::string name; // relative path as the game asks for it, e.g. "scenes\menu\menu.scn"
    std::vector<uint8_t> data;
};

// Lays out a pack: header, directory in the given order, then each file's data in the same order.
// False (with a reason in error) when a name does not fit its 255 characters or the pack would reach 2 GiB.
bool BuildPack(const std::vector<PackSourceFile>& files, std::vector<uint8_t>& out,
               std::string* error = nullptr);

// Gathers every regular file below folder, each named by its path relative to the folder's parent with
// backslashes ("scenes\menu\menu.scn" for the folder "scenes"), sorted by name.
bool CollectPackFolder(const std::string& folder, std::vector<PackSourceFile>& files,
                       std::string* error = nullptr);

// Writes the bytes to a temporary file beside path and renames it over path, so that a failure never
// leaves half a pack behind.
bool WritePackFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Little-endian field helpers shared by the pack reader and writer.
inline uint32_t ReadLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
