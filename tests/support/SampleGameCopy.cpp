/*
 * Gives a test a throwaway copy of the sample game folder, which is the game folder while the copy
 * lives, and helpers that damage its packs. Pack edits read, change and rebuild: Entries reads
 * data/<pack> and splits it with ReadPackEntries, the caller changes the list, and WriteEntries
 * lays the list out again with BuildPack and writes the file whole. Entry names match without
 * regard to case.
 */
#include "SampleGameCopy.h"

#include "core/PathResolver.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

bool SamePath(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
    // Opening at the end makes tellg report the file's size, which sizes the buffer before the
    // seek back to the start.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Checking the stream after the write catches a failed open as well as a short write.
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<PackSourceFile> ReadPackEntries(const std::vector<uint8_t>& pack) {
    std::vector<PackSourceFile> files;
    // A pack shorter than its header gives no entries; otherwise the first little-endian word is
    // the count, and entry i sits at kPackHeaderSize + i * kPackEntrySize.
    const uint32_t count = pack.size() >= kPackHeaderSize ? ReadLE32(pack.data()) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = pack.data() + kPackHeaderSize + size_t(i) * kPackEntrySize;
        const uint32_t offset = ReadLE32(entry + kPackEntryOffsetField);
        const uint32_t size = ReadLE32(entry + kPackEntrySizeField);
        PackSourceFile file;
        // strnlen caps the name at kPackNameSize, so a name that fills its whole field with no NUL
        // still reads correctly.
        file.name.assign(reinterpret_cast<const char*>(entry),
                         strnlen(reinterpret_cast<const char*>(entry), kPackNameSize));
        file.data.assign(pack.begin() + offset, pack.begin() + offset + size);
        files.push_back(std::move(file));
    }
    return files;
}

// m_dir is declared first, so the temporary folder exists before the old game folder is saved and
// the sample is copied in.
SampleGameCopy::SampleGameCopy(const std::string& sampleFolder) : m_previousFolder(GetGameFolder()) {
    fs::copy(sampleFolder, m_dir.Path(), fs::copy_options::recursive);
    SetGameFolder(m_dir.Str());
}

// This runs before the members are destroyed, so the game folder points back to the old one before
// the temporary copy goes away.
SampleGameCopy::~SampleGameCopy() {
    SetGameFolder(m_previousFolder);
}

void SampleGameCopy::RemovePack(const std::string& pack) {
    fs::remove(m_dir.Path() / "data" / pack);
}

void SampleGameCopy::CutPack(const std::string& pack, size_t bytes) {
    // resize_file keeps the first bytes; e.g. 12 leaves only the first 12, and entries that
    // pointed past them now lie outside the file.
    fs::resize_file(m_dir.Path() / "data" / pack, bytes);
}

std::vector<PackSourceFile> SampleGameCopy::Entries(const std::string& pack) const {
    return ReadPackEntries(ReadFileBytes(m_dir.Path() / "data" / pack));
}

void SampleGameCopy::WriteEntries(const std::string& pack, const std::vector<PackSourceFile>& entries) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!BuildPack(entries, bytes, &error))
        throw std::runtime_error(error);
    WriteFileBytes(m_dir.Path() / "data" / pack, bytes);
}

void SampleGameCopy::ReplaceEntry(const std::string& pack, const std::string& path,
                                  const std::vector<uint8_t>& bytes) {
    // Only the first match is replaced, and a missing entry throws instead of writing the pack
    // unchanged.
    std::vector<PackSourceFile> entries = Entries(pack);
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const PackSourceFile& entry) { return SamePath(entry.name, path); });
    if (found == entries.end())
        throw std::runtime_error("no entry " + path + " in " + pack);
    found->data = bytes;
    WriteEntries(pack, entries);
}

void SampleGameCopy::RemoveEntry(const std::string& pack, const std::string& path) {
    std::vector<PackSourceFile> entries = Entries(pack);
    // Every matching entry goes, and the pack is written again even when none matched.
    std::erase_if(entries, [&](const PackSourceFile& entry) { return SamePath(entry.name, path); });
    WriteEntries(pack, entries);
}

std::vector<uint8_t> SampleGameCopy::Entry(const std::string& pack, const std::string& path) const {
    // The pack is read from disk on each call, so earlier edits show; an entry that exists with no
    // bytes also gives empty.
    for (const PackSourceFile& entry : Entries(pack))
        if (SamePath(entry.name, path))
            return entry.data;
    return {};
}
