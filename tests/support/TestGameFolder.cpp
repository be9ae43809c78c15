/*
 * Gives each test a throwaway game folder. The constructor records the current game folder,
 * creates data/ under a temporary directory and makes that directory the game folder. The
 * destructor puts the recorded folder back. Pack and raw files are written under data/, and loose
 * files anywhere below the root.
 */
#include "TestGameFolder.h"

#include "PackWriter.h"
#include "core/PathResolver.h"

#include <fstream>
#include <stdexcept>

namespace {

// Creates missing parent folders first and truncates any existing file; a failed open or write
// leaves the stream bad, which throws with the path.
void WriteBytes(const std::filesystem::path& path, const void* data, size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

TestGameFolder::TestGameFolder() : m_previousFolder(GetGameFolder()) {
    std::filesystem::create_directories(m_dir.Path() / "data");
    SetGameFolder(m_dir.Str());
}

TestGameFolder::~TestGameFolder() {
    SetGameFolder(m_previousFolder);
}

void TestGameFolder::AddPack(const std::string& packName, const PackWriter& pack) {
    WriteDataFile(packName, pack.Bytes());
}

void TestGameFolder::WriteDataFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(m_dir.Path() / "data" / name, bytes.data(), bytes.size());
}

void TestGameFolder::WriteFile(const std::string& relativePath, std::string_view bytes) {
    WriteBytes(m_dir.Path() / relativePath, bytes.data(), bytes.size());
}
