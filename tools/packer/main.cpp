// packer FOLDER OUTPUT: stores every file below FOLDER in one pack. Each file is stored under its path
// relative to FOLDER's parent, with backslashes, so the folder "scenes" gives entries "scenes\..." which a
// pack named "scenes.pak" (any 4-character extension) answers for.
#include "core/PackFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "packer: %s\n", message.c_str());
    return 1;
}

bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string StoredName(const fs::path& relative) {
    std::string name = relative.generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: packer FOLDER OUTPUT\n");
        return 2;
    }
    std::error_code ec;
    fs::path folder = fs::absolute(argv[1], ec).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    if (ec || !fs::is_directory(folder, ec))
        return Fail(std::string("not a folder: ") + argv[1]);
    const fs::path root = folder.parent_path();

    std::vector<PackSourceFile> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        PackSourceFile file;
        file.name = StoredName(it->path().lexically_relative(root));
        if (!ReadWholeFile(it->path(), file.data))
            return Fail("cannot read " + it->path().string());
        files.push_back(std::move(file));
    }
    if (ec)
        return Fail("cannot list " + folder.string() + ": " + ec.message());
    std::sort(files.begin(), files.end(),
              [](const PackSourceFile& a, const PackSourceFile& b) { return a.name < b.name; });

    std::vector<uint8_t> pack;
    std::string error;
    if (!BuildPack(files, pack, &error))
        return Fail(error);

    const fs::path output = argv[2];
    const std::string packBase = output.filename().string();
    if (packBase.size() <= 4 || packBase.substr(0, packBase.size() - 4) != folder.filename().string())
        std::fprintf(stderr, "packer: warning: the game looks in %s for paths containing \"%s\\\" only\n",
                     packBase.c_str(),
                     packBase.size() > 4 ? packBase.substr(0, packBase.size() - 4).c_str() : "");

    // Written beside the target and renamed, so a failed run never leaves half a pack in the data folder.
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pack.data()), std::streamsize(pack.size()));
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return Fail("cannot write " + temporary.string());
        }
    }
    fs::rename(temporary, output, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return Fail("cannot write " + output.string());
    }
    std::printf("%s: %zu files, %zu bytes\n", output.string().c_str(), files.size(), pack.size());
    return 0;
}
