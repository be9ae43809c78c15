// Pack files: the input is a pack in the data folder, opened by the pack-file cache at start-up, and every
// entry it lists is looked up, read whole, read line by line and listed with its folder.
#include "core/FileCache.h"
#include "core/FileStream.h"
#include "core/PathResolver.h"

#include "support/TestGameFolder.h"

#include <string>
#include <vector>

namespace {

void ReadEntry(CFileCache& cache, const std::string& name) {
    cache.FileExists(name.c_str());
    int32_t size = 0;
    if (uint8_t* bytes = cache.GetFileData(name.c_str(), &size))
        CFileCache::FreeData(bytes);
    if (FileStream* stream = FileOpen(name.c_str(), "rb")) {
        char line[64];
        for (int i = 0; i < 8 && FileGets(line, sizeof line, stream); ++i) {
        }
        FileSeek(stream, -4, 2);
        uint8_t tail[8];
        FileRead(tail, 1, sizeof tail, stream);
        FileClose(stream);
    }
}

void ListFolder(CFileCache& cache, const std::string& name) {
    const std::string folder = name.substr(0, name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\'));
    if (folder.empty() || !cache.FindFirst(folder.c_str()))
        return;
    char found[kPackNameSize];
    for (int i = 0; i < 64 && cache.FindNext(folder.c_str(), found, "."); ++i) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TestGameFolder folder;
    // Named like the packs of the game's own folders, so it answers for the paths below "text\".
    folder.WriteDataFile("text.pak", std::vector<uint8_t>(data, data + size));
    CFileCache cache;
    cache.LoadPacks();
    std::vector<std::string> names;
    for (const auto& pack : cache.Packs())
        for (size_t i = 0; i < pack->entries.size() && i < 256; ++i)
            names.emplace_back(pack->entries[i].name);
    names.push_back("text\\interface.txt");
    for (const std::string& name : names) {
        ReadEntry(cache, name);
        ListFolder(cache, name);
    }
    return 0;
}
