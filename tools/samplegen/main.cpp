// samplegen SAMPLE_DIR GAME_DIR: builds the sample game's data folder (GAME_DIR/data/*.pak) and its
// loose files from the sources in SAMPLE_DIR. sample/README.md describes the sources.
#include "Art.h"
#include "BitmapFont.h"
#include "SceneSource.h"

#include "core/PackFormat.h"
#include "support/ImageWriter.h"
#include "support/SampleSounds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pack name (without ".pak") to its files.
using Packs = std::map<std::string, std::vector<PackSourceFile>>;

bool Fail(const std::string& message) {
    std::fprintf(stderr, "samplegen: %s\n", message.c_str());
    return false;
}

bool ReadFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// A pack answers for the paths under its own name: "scenes\menu\a.png" goes to scenes.pak.
bool AddToPack(Packs& packs, const std::string& packPath, std::vector<uint8_t> bytes) {
    size_t slash = packPath.find('\\');
    if (slash == std::string::npos || slash == 0)
        return Fail("\"" + packPath + "\" has no folder to name its pack");
    packs[packPath.substr(0, slash)].push_back(PackSourceFile{packPath, std::move(bytes)});
    return true;
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Every text/*.txt as "text\<name>".
bool AddTables(const fs::path& sample, Packs& packs) {
    for (const fs::path& file : FilesIn(sample / "text", ".txt")) {
        std::string text;
        if (!ReadFile(file, text))
            return Fail("cannot read " + file.string());
        if (!AddToPack(packs, "text\\" + file.filename().string(),
                       std::vector<uint8_t>(text.begin(), text.end())))
            return false;
    }
    return true;
}

// Calls each(words, "<file> line N") for every line of a listing in the sample folder that holds words; a
// missing listing lists nothing. Stops at the first line each() refuses.
bool ForEachListing(const fs::path& listing,
                    const std::function<bool(std::vector<std::string>&, const std::string&)>& each) {
    std::string text;
    if (!ReadFile(listing, text))
        return true;
    std::stringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::vector<std::string> words = SplitWords(line);
        if (!words.empty() && !each(words, listing.filename().string() + " line " + std::to_string(number)))
            return false;
    }
    return true;
}

// Each line of art.txt: "<pack path> <shape> <arguments>"; .jpg paths are written as JPEG, others PNG.
bool AddArt(const fs::path& sample, Packs& packs) {
    return ForEachListing(sample / "art.txt", [&](std::vector<std::string>& words, const std::string& where) {
        std::string path = words[0], error;
        words.erase(words.begin());
        sys::Image image;
        if (!PaintArt(words, image, error))
            return Fail(where + ": " + error);
        bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
        if (!AddToPack(packs, path, jpeg ? EncodeJpeg(image) : EncodePng(image)))
            return false;
        return true;
    });
}

// Every scenes/*.scene as "scenes\<folder>\<name>.kvi", the folder being the name up to its '_'.
bool AddScenes(const fs::path& sample, Packs& packs) {
    for (const fs::path& file : FilesIn(sample / "scenes", ".scene")) {
        std::string source, name, error;
        std::vector<uint8_t> bytes;
        if (!ReadFile(file, source))
            return Fail("cannot read " + file.string());
        if (!CompileScene(source, name, bytes, error))
            return Fail(file.filename().string() + " " + error);
        std::string folder = name.substr(0, name.find('_'));
        if (!AddToPack(packs, "scenes\\" + folder + "\\" + name + ".kvi", std::move(bytes)))
            return false;
    }
    return true;
}

// Each line of files.txt: "pack <pack path> <source>" or "loose <path in the game folder> <source>";
// a relative source is read from the sample folder.
bool AddFiles(const fs::path& sample, const fs::path& game, Packs& packs) {
    return ForEachListing(
        sample / "files.txt", [&](std::vector<std::string>& words, const std::string& where) {
            if (words.size() != 3 || (words[0] != "pack" && words[0] != "loose"))
                return Fail(where + ": pack|loose PATH SOURCE expected");
            fs::path source = fs::path(words[2]).is_absolute() ? fs::path(words[2]) : sample / words[2];
            std::string bytes;
            if (!ReadFile(source, bytes))
                return Fail(where + ": cannot read " + source.string());
            std::vector<uint8_t> data(bytes.begin(), bytes.end());
            if (words[0] == "pack" ? !AddToPack(packs, words[1], std::move(data))
                                   : !WriteFile(game / words[1], data))
                return false;
            return true;
        });
}

// Each line of bitmapfonts.txt: a bitmap font rendered from an installed face (BitmapFont.h).
bool AddBitmapFonts(const fs::path& sample, Packs& packs) {
    return ForEachListing(sample / "bitmapfonts.txt",
                          [&](std::vector<std::string>& words, const std::string& where) {
                              std::vector<PackSourceFile> files;
                              std::string error;
                              if (!MakeBitmapFont(words, files, error))
                                  return Fail(where + ": " + error);
                              for (PackSourceFile& file : files)
                                  if (!AddToPack(packs, file.name, std::move(file.data)))
                                      return false;
                              return true;
                          });
}

// The music tracks, the ambient loop and the effects, made from tones: streams are loose files in the game
// folder, effects go into the packs.
bool AddSounds(const fs::path& game, Packs& packs) {
    for (SampleSound& sound : MakeSampleSounds()) {
        if (!sound.loose) {
            if (!AddToPack(packs, sound.path, std::move(sound.ogg)))
                return false;
            continue;
        }
        std::string relative = sound.path;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        if (!WriteFile(game / relative, sound.ogg))
            return false;
    }
    return true;
}

bool WritePacks(const Packs& packs, const fs::path& data) {
    std::error_code ignored;
    fs::create_directories(data, ignored);
    // Packs of an earlier build that the sources no longer make would still be read by the game.
    for (const auto& entry : fs::directory_iterator(data, ignored))
        if (entry.path().extension() == ".pak" && !packs.count(entry.path().stem().string()))
            fs::remove(entry.path(), ignored);
    for (const auto& [name, files] : packs) {
        std::vector<PackSourceFile> sorted = files;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        std::vector<uint8_t> bytes;
        std::string error;
        if (!BuildPack(sorted, bytes, &error) ||
            !WritePackFile((data / (name + ".pak")).string(), bytes, &error))
            return Fail(name + ".pak: " + error);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: samplegen SAMPLE_DIR GAME_DIR\n");
        return 2;
    }
    fs::path sample = argv[1], game = argv[2];
    Packs packs;
    if (!AddTables(sample, packs) || !AddArt(sample, packs) || !AddScenes(sample, packs) ||
        !AddFiles(sample, game, packs) || !AddBitmapFonts(sample, packs) || !AddSounds(game, packs) ||
        !WritePacks(packs, game / "data"))
        return 1;
    size_t count = 0;
    for (const auto& [name, files] : packs)
        count += files.size();
    std::printf("samplegen: %zu files in %zu packs in %s\n", count, packs.size(),
                (game / "data").string().c_str());
    return 0;
}
