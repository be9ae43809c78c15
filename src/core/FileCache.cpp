/*
 * Keeps every file of the game's data folder open as a pack, with its directory read into memory,
 * and serves file lookups from those packs. LoadPacks lists the folder's regular files, sorts
 * them, and hands each one to AddPack. AddPack checks the entry count against the file length,
 * lower-cases the entry names and works out a cover prefix, and it records any file it cannot use
 * among the refused ones. A lookup lower-cases a copy of the path, keeps only the packs whose
 * prefix occurs in it, takes the first entry whose name contains the path, and reads that entry
 * with pread into a new buffer. The refused files and the open packs together give
 * DescribeUnreadableData its message.
 */
#include "core/FileCache.h"

#include "core/DebugLog.h"
#include "core/PathResolver.h"
#include "core/StringUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every constructor points this at its cache, so the most recently built one answers. A destructor
// clears it only if it still names that cache.
CFileCache* g_pFileCache = nullptr;

namespace {

std::string LowerPath(const char* text) {
    return LowerCopy(text ? text : "");
}

// Reads exactly length bytes at offset; false on a short read.
bool ReadAt(int fd, void* buffer, size_t length, int64_t offset) {
    auto* out = static_cast<uint8_t*>(buffer);
    // pread does not move the descriptor's offset, so lookups on the same pack need no shared seek
    // position. A partial read loops to fetch the rest, and zero (end of file) or an error stops
    // with false.
    while (length > 0) {
        const ssize_t got = pread(fd, out, length, off_t(offset));
        if (got <= 0)
            return false;
        out += got;
        offset += got;
        length -= size_t(got);
    }
    return true;
}

// "scenes.pak" answers for every path containing "scenes\"; a name no longer than its extension would give
// a bare "\" and claim every path, so it covers none (empty).
std::string CoverPrefixOf(const std::string& fileName) {
    // The last four characters are dropped whatever they are: "music.pk" (8 characters) gives
    // "musi\", and a 4-character name gives empty.
    if (fileName.size() <= 4)
        return {};
    return LowerCopy(std::string_view(fileName).substr(0, fileName.size() - 4)) + "\\";
}

bool Covers(const std::string& lowerPath, const std::string& coverPrefix) {
    // This is a substring search, not a prefix test, so "scenes\" also covers "old\scenes\x.bmp"
    // and "myscenes\a.bmp".
    return !coverPrefix.empty() && lowerPath.find(coverPrefix) != std::string::npos;
}

bool Covers(const std::string& lowerPath, const PackRecord* pack) {
    return pack && Covers(lowerPath, pack->coverPrefix);
}

const PackEntry* FindEntry(const std::string& lowerPath, const PackRecord* pack) {
    if (!pack)
        return nullptr;
    // strstr finds the path anywhere inside the stored lower-case name, so "a.bmp" matches
    // "scenes\data.bmp". Directory order decides between several matches, and an empty path
    // matches the first entry.
    for (const PackEntry& entry : pack->entries)
        if (std::strstr(entry.name, lowerPath.c_str()))
            return &entry;
    return nullptr;
}

bool LiesInFile(const PackRecord* pack, const PackEntry& entry) {
    // Offset and size are added in 64 bits so that values near 2^32 cannot wrap. The size limit
    // keeps the length representable as the int32_t handed to callers.
    return entry.size <= uint32_t(INT32_MAX) &&
           uint64_t(entry.offset) + entry.size <= uint64_t(pack->fileLength);
}

uint8_t* ReadEntry(const PackRecord* pack, const PackEntry* entry, int32_t* outSize) {
    if (!LiesInFile(pack, *entry)) {
        LogFailure("pack %s: entry %s lies outside the file", pack->fileName.c_str(), entry->name);
        return nullptr;
    }
    // At least one byte, so that an empty file still opens as a valid buffer.
    auto* data = new uint8_t[std::max<uint32_t>(entry->size, 1)];
    // A zero-byte entry skips the read loop and returns true, giving the one-byte buffer with a
    // size of 0.
    if (!ReadAt(pack->fd, data, entry->size, entry->offset)) {
        LogFailure("pack %s: short read of %s", pack->fileName.c_str(), entry->name);
        delete[] data;
        return nullptr;
    }
    if (outSize)
        *outSize = int32_t(entry->size);
    return data;
}

} // namespace

CFileCache::CFileCache() {
    g_pFileCache = this;
}

CFileCache::~CFileCache() {
    // Only accepted packs are in m_packs, and AddPack closes the descriptor on each refusal path
    // before dropping the record.
    for (const auto& pack : m_packs)
        if (pack->fd >= 0)
            close(pack->fd);
    if (g_pFileCache == this)
        g_pFileCache = nullptr;
}

int CFileCache::LoadPacks() {
    const std::string folder = ResolveLoosePath("data");
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        DebugLog("no data folder at %s", folder.c_str());
        return 0;
    }
    std::vector<std::string> names;
    // stat follows the full path, so links to regular files count, while subfolders, "." and ".."
    // are skipped.
    while (const dirent* entry = readdir(dir)) {
        struct stat info;
        const std::string full = folder + "/" + entry->d_name;
        if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(entry->d_name);
    }
    closedir(dir);
    // The listing order decides between packs holding the same path; sorting makes it the same everywhere.
    std::sort(names.begin(), names.end());
    int added = 0;
    // AddPack also returns null for a name already listed, so only the packs actually added are
    // counted.
    for (const std::string& name : names)
        if (AddPack(name.c_str()))
            ++added;
    return added;
}

// Logs and records the reason, then returns null so that AddPack can return the result directly.
PackRecord* CFileCache::Refuse(const std::string& fileName, std::string reason) {
    LogFailure("pack %s %s", fileName.c_str(), reason.c_str());
    m_refused.push_back({fileName, std::move(reason)});
    return nullptr;
}

PackRecord* CFileCache::AddPack(const char* fileName) {
    if (!fileName || !*fileName)
        return nullptr;
    const std::string name = fileName;
    // A second name differing only in case is skipped silently, without a refusal entry.
    for (const auto& pack : m_packs)
        if (EqualNoCase(pack->fileName, name))
            return nullptr;

    const std::string path = ResolveLoosePath(("data/" + name).c_str());
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Refuse(name, std::string("cannot be opened (") + std::strerror(errno) + ")");
    auto pack = std::make_unique<PackRecord>();
    pack->fileName = name;
    pack->fd = fd;

    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Refuse(name, "is not a regular file");
    }
    pack->fileLength = info.st_size;

    uint8_t countBytes[4];
    // A file shorter than four bytes reads as zero entries and is accepted as an empty pack. The
    // count is signed, so a set top bit gives a negative count, which is refused below.
    pack->entryCount = ReadAt(fd, countBytes, 4, 0) ? int32_t(ReadLE32(countBytes)) : 0;
    // Computed in 64 bits, so even the largest int32_t count cannot overflow. A zero-entry pack
    // skips the size check entirely, even when it is shorter than a header.
    const int64_t directoryEnd = kPackHeaderSize + int64_t(pack->entryCount) * kPackEntrySize;
    if (pack->entryCount < 0 || (pack->entryCount > 0 && directoryEnd > pack->fileLength)) {
        close(fd);
        return Refuse(name, "is damaged: a directory of " + std::to_string(pack->entryCount) +
                                " entries does not fit its " + std::to_string(pack->fileLength) + " bytes");
    }

    std::vector<uint8_t> directory(size_t(pack->entryCount) * kPackEntrySize);
    if (!directory.empty() && !ReadAt(fd, directory.data(), directory.size(), kPackHeaderSize)) {
        close(fd);
        return Refuse(name, "is damaged: its directory cannot be read whole");
    }
    pack->entries.resize(size_t(pack->entryCount));
    for (int32_t i = 0; i < pack->entryCount; ++i) {
        const uint8_t* raw = directory.data() + size_t(i) * kPackEntrySize;
        PackEntry& entry = pack->entries[size_t(i)];
        // The name field is copied raw and its last byte forced to NUL, so a name that fills the
        // whole field loses its last character instead of running on.
        std::memcpy(entry.name, raw, kPackNameSize);
        entry.name[kPackNameSize - 1] = '\0';
        for (char* c = entry.name; *c; ++c)
            *c = LowerAscii(*c);
        entry.offset = ReadLE32(raw + kPackEntryOffsetField);
        entry.size = ReadLE32(raw + kPackEntrySizeField);
    }

    // Only accepted packs store a prefix; PackTrouble recomputes one for refused files.
    pack->coverPrefix = CoverPrefixOf(name);
    m_packs.push_back(std::move(pack));
    return m_packs.back().get();
}

bool CFileCache::PackCoversPath(const char* path, const PackRecord* pack) const {
    return Covers(LowerPath(path), pack);
}

bool CFileCache::PackHasEntry(const char* path, const PackRecord* pack) const {
    return FindEntry(LowerPath(path), pack) != nullptr;
}

uint8_t* CFileCache::ExtractEntry(const char* path, const PackRecord* pack, int32_t* outSize) const {
    const PackEntry* entry = FindEntry(LowerPath(path), pack);
    return entry ? ReadEntry(pack, entry, outSize) : nullptr;
}

uint8_t* CFileCache::GetFileData(const char* path, int32_t* outSize) const {
    const std::string lowerPath = LowerPath(path);
    // Packs are tried in load order. An entry that fails to read does not end the search, so a
    // later covering pack holding the path can still answer.
    for (const auto& pack : m_packs) {
        if (!Covers(lowerPath, pack.get()))
            continue;
        if (const PackEntry* entry = FindEntry(lowerPath, pack.get()))
            if (uint8_t* data = ReadEntry(pack.get(), entry, outSize))
                return data;
    }
    return nullptr;
}

void CFileCache::FreeData(uint8_t* data) {
    delete[] data;
}

bool CFileCache::FileExists(const char* path) const {
    const std::string lowerPath = LowerPath(path);
    // Only the directory is consulted, not whether the entry lies within the file, so true does
    // not promise that GetFileData will succeed.
    for (const auto& pack : m_packs)
        if (Covers(lowerPath, pack.get()))
            return FindEntry(lowerPath, pack.get()) != nullptr;
    return false;
}

bool CFileCache::FindFirst(const char* folder) {
    const std::string lowerFolder = LowerPath(folder);
    // The cursor is reset even when no pack covers the folder, so FindNext then returns false at
    // once.
    m_searchIndex = 0;
    m_searchPack = nullptr;
    for (const auto& pack : m_packs) {
        if (Covers(lowerFolder, pack.get())) {
            m_searchPack = pack.get();
            return true;
        }
    }
    return false;
}

bool CFileCache::FindNext(const char* folder, char* out, const char* pattern) {
    if (!m_searchPack || !out)
        return false;
    const std::string lowerFolder = LowerPath(folder);
    const std::string lowerPattern = LowerPath(pattern);
    const int32_t count = int32_t(m_searchPack->entries.size());
    // The scan resumes after the entry last returned. A FindFirst called in between restarts it.
    for (int32_t i = m_searchIndex; i < count; ++i) {
        const char* name = m_searchPack->entries[size_t(i)].name;
        if (std::strstr(name, lowerPattern.c_str()) && std::strstr(name, lowerFolder.c_str())) {
            std::memcpy(out, name, std::strlen(name) + 1); // names are terminated within 256 bytes
            m_searchIndex = i + 1;
            return true;
        }
    }
    // With the index parked at the end, further calls return false until FindFirst is called
    // again.
    m_searchIndex = count;
    return false;
}

namespace {

// What is wrong with the file of the data folder that should hold the path: "<file> <what is wrong>", or
// empty when no file would hold it.
std::string PackTrouble(const CFileCache& cache, const char* path) {
    // Refused files come first, because one of them would have covered the path. For example,
    // "scenes\a.bmp" with "Scenes.pak" refused gives "Scenes.pak" followed by its stored reason.
    const std::string lowerPath = LowerPath(path);
    for (const RefusedPack& refused : cache.Refused())
        if (Covers(lowerPath, CoverPrefixOf(refused.fileName)))
            return refused.fileName + " " + refused.reason;
    const PackRecord* covering = nullptr;
    for (const auto& pack : cache.Packs()) {
        if (!Covers(lowerPath, pack.get()))
            continue;
        // The pack holds the entry, but the entry could not be supplied. LiesInFile tells apart a
        // directory pointing past the end from a read that came up short.
        if (const PackEntry* entry = FindEntry(lowerPath, pack.get()))
            return pack->fileName + " is damaged: " + path +
                   (LiesInFile(pack.get(), *entry) ? " cannot be read whole" : " lies beyond its end");
        // Keeps the first covering pack lacking the entry, for the message given below.
        covering = covering ? covering : pack.get();
    }
    if (!covering)
        return {};
    // The pack is called damaged when it is shorter than a header or any of its entries lies
    // outside the file; otherwise the message says only that it does not hold the path.
    const bool damaged = covering->fileLength < kPackHeaderSize ||
                         std::any_of(covering->entries.begin(), covering->entries.end(),
                                     [&](const PackEntry& entry) { return !LiesInFile(covering, entry); });
    return covering->fileName + (damaged ? " is damaged: it" : "") + " does not hold " + path;
}

} // namespace

std::string DescribeUnreadableData(const char* path, const char* what) {
    const std::string dataFolder = GetGameFolder() + "/data";
    // Without a cache no pack can be blamed, so the message falls back to missing data.
    const std::string trouble = g_pFileCache ? PackTrouble(*g_pFileCache, path) : std::string();
    if (!trouble.empty())
        return "The game's data cannot be read: " + dataFolder + "/" + trouble + ".";
    return "The game's data is missing: " + dataFolder + " must hold the packs with " + what + " (" + path +
           ").";
}
