#include "core/FileCache.h"

#include "core/DebugLog.h"
#include "core/PathResolver.h"
#include "core/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFileCache* g_pFileCache = nullptr;

namespace {

std::string LowerPath(const char* text) {
    return LowerCopy(text ? text : "");
}

// Reads exactly length bytes at offset; false on a short read.
bool ReadAt(int fd, void* buffer, size_t length, int64_t offset) {
    auto* out = static_cast<uint8_t*>(buffer);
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

bool Covers(const std::string& lowerPath, const PackRecord* pack) {
    return pack && !pack->coverPrefix.empty() && lowerPath.find(pack->coverPrefix) != std::string::npos;
}

const PackEntry* FindEntry(const std::string& lowerPath, const PackRecord* pack) {
    if (!pack)
        return nullptr;
    for (const PackEntry& entry : pack->entries)
        if (std::strstr(entry.name, lowerPath.c_str()))
            return &entry;
    return nullptr;
}

uint8_t* ReadEntry(const PackRecord* pack, const PackEntry* entry, int32_t* outSize) {
    const uint64_t end = uint64_t(entry->offset) + entry->size;
    if (entry->size > uint32_t(INT32_MAX) || end > uint64_t(pack->fileLength)) {
        LogFailure("pack %s: entry %s lies outside the file", pack->fileName.c_str(), entry->name);
        return nullptr;
    }
    // At least one byte, so that an empty file still opens as a valid buffer.
    auto* data = new uint8_t[std::max<uint32_t>(entry->size, 1)];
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
    for (const std::string& name : names)
        if (AddPack(name.c_str()))
            ++added;
    return added;
}

PackRecord* CFileCache::AddPack(const char* fileName) {
    if (!fileName || !*fileName)
        return nullptr;
    const std::string name = fileName;
    for (const auto& pack : m_packs)
        if (EqualNoCase(pack->fileName, name))
            return nullptr;

    const std::string path = ResolveLoosePath(("data/" + name).c_str());
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LogFailure("pack %s cannot be opened", name.c_str());
        return nullptr;
    }
    auto pack = std::make_unique<PackRecord>();
    pack->fileName = name;
    pack->fd = fd;

    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        LogFailure("pack %s is not a regular file", name.c_str());
        close(fd);
        return nullptr;
    }
    pack->fileLength = info.st_size;

    uint8_t countBytes[4];
    pack->entryCount = ReadAt(fd, countBytes, 4, 0) ? int32_t(ReadLE32(countBytes)) : 0;
    const int64_t directoryEnd = kPackHeaderSize + int64_t(pack->entryCount) * kPackEntrySize;
    if (pack->entryCount < 0 || (pack->entryCount > 0 && directoryEnd > pack->fileLength)) {
        LogFailure("pack %s: %d entries do not fit its %lld bytes", name.c_str(), pack->entryCount,
                   (long long)pack->fileLength);
        close(fd);
        return nullptr;
    }

    std::vector<uint8_t> directory(size_t(pack->entryCount) * kPackEntrySize);
    if (!directory.empty() && !ReadAt(fd, directory.data(), directory.size(), kPackHeaderSize)) {
        LogFailure("pack %s: short read of its directory", name.c_str());
        close(fd);
        return nullptr;
    }
    pack->entries.resize(size_t(pack->entryCount));
    for (int32_t i = 0; i < pack->entryCount; ++i) {
        const uint8_t* raw = directory.data() + size_t(i) * kPackEntrySize;
        PackEntry& entry = pack->entries[size_t(i)];
        std::memcpy(entry.name, raw, kPackNameSize);
        entry.name[kPackNameSize - 1] = '\0';
        for (char* c = entry.name; *c; ++c)
            *c = LowerAscii(*c);
        entry.offset = ReadLE32(raw + kPackEntryOffsetField);
        entry.size = ReadLE32(raw + kPackEntrySizeField);
    }

    // "scenes.pak" answers for every path containing "scenes\"; a name no longer than its extension
    // would give a bare "\" and claim every path, so it covers none.
    if (name.size() > 4)
        pack->coverPrefix = LowerCopy(std::string_view(name).substr(0, name.size() - 4)) + "\\";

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
    for (const auto& pack : m_packs)
        if (Covers(lowerPath, pack.get()))
            return FindEntry(lowerPath, pack.get()) != nullptr;
    return false;
}

bool CFileCache::FindFirst(const char* folder) {
    const std::string lowerFolder = LowerPath(folder);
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
    for (int32_t i = m_searchIndex; i < count; ++i) {
        const char* name = m_searchPack->entries[size_t(i)].name;
        if (std::strstr(name, lowerPattern.c_str()) && std::strstr(name, lowerFolder.c_str())) {
            std::memcpy(out, name, std::strlen(name) + 1); // names are terminated within 256 bytes
            m_searchIndex = i + 1;
            return true;
        }
    }
    m_searchIndex = count;
    return false;
}
