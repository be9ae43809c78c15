// packer FOLDER OUTPUT: stores every file below FOLDER in one pack. Each file is stored under its path
// relative to FOLDER's parent, with backslashes, so the folder "scenes" gives entries "scenes\..." that a
// pack named "scenes.pak" (any 4-character extension) answers for.
#include "core/PackFormat.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "packer: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: packer FOLDER OUTPUT\n");
        return 2;
    }
    std::vector<PackSourceFile> files;
    std::vector<uint8_t> pack;
    std::string error;
    if (!CollectPackFolder(argv[1], files, &error) || !BuildPack(files, pack, &error) ||
        !WritePackFile(argv[2], pack, &error))
        return Fail(error);

    // The game asks a pack only for paths holding its name without extension followed by a backslash.
    const std::string packName = std::filesystem::path(argv[2]).filename().string();
    const std::string covered = packName.size() > 4 ? packName.substr(0, packName.size() - 4) + "\\" : "";
    if (!files.empty() && (covered.empty() || files.front().name.rfind(covered, 0) != 0))
        std::fprintf(stderr,
                     "packer: warning: the game asks %s only for paths containing \"%s\", not \"%s\"\n",
                     packName.c_str(), covered.c_str(), files.front().name.c_str());

    std::printf("%s: %zu files, %zu bytes\n", argv[2], files.size(), pack.size());
    return 0;
}
