#pragma once
#include "TempDir.h"
#include "core/PackFormat.h"

#include <cstdint>
#include <string>
#include <vector>

#include <filesystem>

// The entries of a well-formed pack (as BuildPack lays them out), in directory order.
std::vector<PackSourceFile> ReadPackEntries(const std::vector<uint8_t>& pack);
// A whole file; throws when it cannot be read. Writing makes the missing folders and throws on failure.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A copy of the sample game's folder (SAMPLE_GAME_DIR: packs and loose files) that a test damages before it
// starts the game on it. While it lives it is the game folder; the previous one comes back when it dies.
class SampleGameCopy {
public:
    explicit SampleGameCopy(const std::string& sampleFolder);
    ~SampleGameCopy();
    SampleGameCopy(const SampleGameCopy&) = delete;
    SampleGameCopy& operator=(const SampleGameCopy&) = delete;

    // data/<pack>: removed, cut to its first bytes, or written again with one entry replaced or taken out.
    void RemovePack(const std::string& pack);
    void CutPack(const std::string& pack, size_t bytes);
    void ReplaceEntry(const std::string& pack, const std::string& path, const std::vector<uint8_t>& bytes);
    void RemoveEntry(const std::string& pack, const std::string& path);
    // The bytes of an entry of the sample's pack (empty when there is none).
    std::vector<uint8_t> Entry(const std::string& pack, const std::string& path) const;

    std::string Str() const { return m_dir.Str(); }

private:
    std::vector<PackSourceFile> Entries(const std::string& pack) const;
    void WriteEntries(const std::string& pack, const std::vector<PackSourceFile>& entries);

    TempDir m_dir;
    std::string m_previousFolder;
};
