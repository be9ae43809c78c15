/*
 * Turns a list of named files into the bytes of a pack image, gathers such a list from a folder on
 * disk, and writes an image to disk. These functions share no state and are meant to be called in
 * this order: CollectPackFolder, then BuildPack, then WritePackFile. Each returns false and puts a
 * reason in the optional error string on failure. Names are checked before anything is laid out.
 */
#include "core/PackFormat.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

bool BuildPack(const std::vector<PackSourceFile>& files, std::vector<uint8_t>& out, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Offsets are 32-bit signed file positions when read back.
    constexpr uint64_t kMaxPackSize = 0x7FFFFFFFu;

    // Header, directory and all data, counted in 64 bits and checked after each file so the sum
    // cannot wrap before the check. For example, two files of 100 and 50 bytes give 32 + 576 + 150
    // = 758.
    uint64_t total = kPackHeaderSize + uint64_t(files.size()) * kPackEntrySize;
    for (const PackSourceFile& file : files) {
        // Names must leave room for the NUL terminator in their 256-byte field, so they can have
        // at most 255 characters.
        if (file.name.empty() || file.name.size() >= size_t(kPackNameSize))
            return fail("name must have 1 to 255 characters: \"" + file.name + "\"");
        if (file.name.find('\0') != std::string::npos)
            return fail("name holds a NUL byte: \"" + file.name + "\"");
        total += file.data.size();
        if (total > kMaxPackSize)
            return fail("pack would reach 2 GiB");
    }

    // The zero fill also covers the unused header bytes, the name padding and the 24 unused bytes
    // of each entry, and it leaves every name NUL-terminated.
    out.assign(size_t(total), 0);
    WriteLE32(out.data(), uint32_t(files.size()));
    // Data starts right after the directory: 32 + 2 × 288 = 608 for two files. The size check
    // above keeps every offset within 32 bits.
    uint32_t dataOffset = uint32_t(kPackHeaderSize + files.size() * kPackEntrySize);
    for (size_t i = 0; i < files.size(); ++i) {
        const PackSourceFile& file = files[i];
        uint8_t* entry = out.data() + kPackHeaderSize + i * kPackEntrySize;
        std::memcpy(entry, file.name.data(), file.name.size());
        WriteLE32(entry + kPackEntryOffsetField, dataOffset);
        WriteLE32(entry + kPackEntrySizeField, uint32_t(file.data.size()));
        // Skipped for an empty file, whose data() may be null.
        if (!file.data.empty())
            std::memcpy(out.data() + dataOffset, file.data.data(), file.data.size());
        // Files are laid back to back in directory order; an empty file gets the same offset as
        // the next one.
        dataOffset += uint32_t(file.data.size());
    }
    return true;
}

namespace {

bool Fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out) {
    // Opened in binary mode so the bytes are read unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is not an error; only a failed open or a read error returns
    // false.
    return !in.bad();
}

} // namespace

bool CollectPackFolder(const std::string& folderName, std::vector<PackSourceFile>& files,
                       std::string* error) {
    std::error_code ec;
    // A trailing slash, as in "scenes/", normalizes to an empty filename, so the parent path is
    // the folder itself.
    fs::path folder = fs::absolute(folderName, ec).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    if (ec || !fs::is_directory(folder, ec))
        return Fail(error, "not a folder: " + folderName);
    // Names are taken relative to the folder's parent, so they start with the folder's own name.
    const fs::path root = folder.parent_path();

    // The list is cleared first, so a failure part way leaves a partial list.
    files.clear();
    // A listing error stops the walk through ec and is reported after the loop.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Directories and other non-regular entries are skipped; an error in the check sets ec,
        // which ends the loop and is then reported.
        if (!it->is_regular_file(ec))
            continue;
        PackSourceFile file;
        file.name = it->path().lexically_relative(root).generic_string();
        std::replace(file.name.begin(), file.name.end(), '/', '\\');
        if (!ReadWholeFile(it->path(), file.data))
            return Fail(error, "cannot read " + it->path().string());
        files.push_back(std::move(file));
    }
    if (ec)
        return Fail(error, "cannot list " + folder.string() + ": " + ec.message());
    // A byte-wise sort makes the pack independent of the order of the directory listing; uppercase
    // names come before lowercase ones.
    std::sort(files.begin(), files.end(),
              [](const PackSourceFile& a, const PackSourceFile& b) { return a.name < b.name; });
    return true;
}

bool WritePackFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    // Any existing file at this temporary name is truncated and then replaced.
    const std::string temporary = path + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing before the check makes buffered write errors count as well.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return Fail(error, "cannot write " + temporary);
        }
    }
    // The destination changes only here, in one rename; on failure it keeps its old contents.
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return Fail(error, "cannot write " + path + ": " + ec.message());
    }
    return true;
}
