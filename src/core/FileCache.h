#pragma once
#include "core/PackFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One directory entry of a pack. The name is always NUL-terminated and held lower-case, since every
// lookup compares without regard to case.
struct PackEntry {
    char name[kPackNameSize] = {};
    uint32_t offset = 0;
    uint32_t size = 0;
};

// An open pack: its file stays open from start-up to shutdown, its directory lives in memory.
struct PackRecord {
    std::string fileName; // as found in the data folder
    std::string
        coverPrefix; // lower-case file name without its 4-character extension, plus '\'; empty: covers none
    int fd = -1;
    int64_t fileLength = 0;
    int32_t entryCount = 0;
    std::vector<PackEntry> entries;
};

// A file of the data folder that could not be added as a pack.
struct RefusedPack {
    std::string fileName;
    std::string reason; // completes "<file> ...", as "cannot be opened (Permission denied)"
};

// The packs of the game's data folder. Paths are relative, use backslashes and are compared without
// regard to case; a pack answers for the paths containing its base name followed by a backslash.
// Functions never change the caller's path: they lower-case a copy.
class CFileCache {
public:
    CFileCache();
    virtual ~CFileCache();
    CFileCache(const CFileCache&) = delete;
    CFileCache& operator=(const CFileCache&) = delete;

    // Adds every regular file of the game folder's "data" folder, in name order. Returns the packs added.
    int LoadPacks();

    // Opens data/<fileName> and reads its directory. Null when a pack of that name (ignoring case) is already
    // listed, the file cannot be opened, or its directory does not fit the file; those last two are kept
    // among the refused files with their reason.
    PackRecord* AddPack(const char* fileName);

    bool PackCoversPath(const char* path, const PackRecord* pack) const;
    bool PackHasEntry(const char* path, const PackRecord* pack) const;

    // Bytes of the first entry whose name contains path, in a new buffer of exactly its size (at least one
    // byte is allocated, so an empty file opens). Null when there is none or its data cannot be read whole.
    uint8_t* ExtractEntry(const char* path, const PackRecord* pack, int32_t* outSize) const;

    // The first covering pack with a match answers; a covering pack without one does not stop the search.
    uint8_t* GetFileData(const char* path, int32_t* outSize) const;
    static void FreeData(uint8_t* data);

    // Only the first covering pack is asked.
    bool FileExists(const char* path) const;

    // Listing of a folder: FindFirst picks the first pack covering it, FindNext returns its entries whose
    // names contain both the pattern and the folder, copied into out (256 bytes).
    bool FindFirst(const char* folder);
    bool FindNext(const char* folder, char* out, const char* pattern);

    const std::vector<std::unique_ptr<PackRecord>>& Packs() const { return m_packs; }
    const std::vector<RefusedPack>& Refused() const { return m_refused; }

private:
    PackRecord* Refuse(const std::string& fileName, std::string reason);

    std::vector<std::unique_ptr<PackRecord>> m_packs;
    std::vector<RefusedPack> m_refused;
    PackRecord* m_searchPack = nullptr;
    int32_t m_searchIndex = 0;
};

extern CFileCache* g_pFileCache;

// For the player, when the packs cannot give a file the game needs (`what` names it): which file of the data
// folder should hold it and what is wrong with it, or, when none would, that the data is missing.
std::string DescribeUnreadableData(const char* path, const char* what);
