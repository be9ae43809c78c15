#pragma once
#include "TempDir.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class PackWriter;

// A temporary game folder with an empty data/ folder. While it lives it is the game folder that loose paths
// and the packs are resolved against; the previous one comes back when it dies.
class TestGameFolder {
public:
    TestGameFolder();
    ~TestGameFolder();
    TestGameFolder(const TestGameFolder&) = delete;
    TestGameFolder& operator=(const TestGameFolder&) = delete;

    // Writes data/<packName> from the writer's entries.
    void AddPack(const std::string& packName, const PackWriter& pack);
    // Writes raw bytes into data/<name> (for malformed packs).
    void WriteDataFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // Writes a loose file at a path relative to the game folder (slashes), creating its folders.
    void WriteFile(const std::string& relativePath, std::string_view bytes);

    const std::filesystem::path& Path() const { return m_dir.Path(); }
    std::string Str() const { return m_dir.Str(); }

private:
    TempDir m_dir;
    std::string m_previousFolder;
};
