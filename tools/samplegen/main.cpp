// samplegen SAMPLE_DIR GAME_DIR: builds the sample game's data folder (GAME_DIR/data/*.pak) and its
// loose files from the sources in SAMPLE_DIR. sample/README.md describes the sources.
#include "Art.h"
#include "BitmapFont.h"
#include "MovieSource.h"
#include "SceneLayout.h"
#include "SceneSource.h"
#include "SoundSource.h"

#include "core/PackFormat.h"
#include "support/ImageWriter.h"
#include "support/SampleSounds.h"
#include "sys/FontFace.h"
#include "sys/FontRegistry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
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

// A listing's own file and the files of the folder of the same name, in name order: "art.txt", then
// "art/*.txt". Each part of the sample (the chapter, the hall of puzzles, each puzzle) keeps its pictures,
// sounds and table rows in files of its own.
std::vector<fs::path> ListingFiles(const fs::path& sample, const std::string& listing) {
    std::vector<fs::path> files{sample / (listing + ".txt")};
    for (const fs::path& part : FilesIn(sample / listing, ".txt"))
        files.push_back(part);
    return files;
}

// The text without the blank lines at its end, closed by one line feed: an empty line ends a table.
std::string WithoutTrailingBlankLines(std::string text) {
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text.empty() ? text : text + "\n";
}

// Every text/*.txt as "text\<name>", followed by the rows of text/<name>/*.txt (rows only, no header); a
// table without such rows is packed as it stands.
bool AddTables(const fs::path& sample, Packs& packs) {
    for (const fs::path& file : FilesIn(sample / "text", ".txt")) {
        const std::vector<fs::path> parts = ListingFiles(sample / "text", file.stem().string());
        std::string table;
        for (const fs::path& part : parts) {
            std::string rows;
            if (!ReadFile(part, rows))
                return Fail("cannot read " + part.string());
            table += parts.size() == 1 ? rows : WithoutTrailingBlankLines(rows);
        }
        if (!AddToPack(packs, "text\\" + file.filename().string(),
                       std::vector<uint8_t>(table.begin(), table.end())))
            return false;
    }
    return true;
}

// "<file> line <n>" of a statement, moved to another line of the same file.
std::string AtLine(const std::string& where, int line) {
    return where.substr(0, where.rfind(" line ")) + " line " + std::to_string(line);
}

// The statements of a listing in the sample folder (indented lines belong to the line above); a missing
// listing lists nothing. Stops at the first statement each() refuses.
bool ForEachStatement(const fs::path& listing,
                      const std::function<bool(const SourceStatement&, const std::string&)>& each) {
    std::string text;
    if (!ReadFile(listing, text))
        return true;
    const std::string name = listing.parent_path().filename().string() + "/" + listing.filename().string();
    for (const SourceStatement& statement : ReadStatements(text))
        if (!each(statement, name + " line " + std::to_string(statement.line)))
            return false;
    return true;
}

// The statements of a listing and of the files of its folder (ListingFiles).
bool ForEachListedStatement(const fs::path& sample, const std::string& listing,
                            const std::function<bool(const SourceStatement&, const std::string&)>& each) {
    for (const fs::path& file : ListingFiles(sample, listing))
        if (!ForEachStatement(file, each))
            return false;
    return true;
}

// Each picture of art.txt: "[loose|frame] <path> <shape> <arguments>" and the drawing lines under it. A
// picture goes into the packs, or with "loose" into the game folder; a "frame" is kept for the movies only.
// .jpg paths are written as JPEG, others PNG.
bool AddArt(const fs::path& sample, const fs::path& game, Packs& packs,
            std::map<std::string, sys::Image>& pictures) {
    return ForEachListedStatement(
        sample, "art", [&](const SourceStatement& statement, const std::string& where) {
            std::vector<std::string> words = statement.words;
            std::string placement = words[0] == "loose" || words[0] == "frame" ? words[0] : "pack";
            if (placement != "pack")
                words.erase(words.begin());
            if (words.size() < 2)
                return Fail(where + ": a picture needs its path and its shape");
            std::string path = words[0], error;
            words.erase(words.begin());
            sys::Image image;
            const bool painted =
                words[0] == "cut" ? CutArt(words, pictures, image, error) : PaintArt(words, image, error);
            if (!painted)
                return Fail(where + ": " + error);
            for (size_t i = 0; i < statement.children.size(); ++i) {
                const std::vector<std::string>& drawing = statement.children[i];
                if (!DrawArt(drawing, image, error, words))
                    return Fail(AtLine(where, statement.childLines[i]) + ": " + drawing[0] + ": " + error);
            }
            pictures[path] = image;
            if (placement == "frame")
                return true;
            bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
            std::vector<uint8_t> bytes = jpeg ? EncodeJpeg(image) : EncodePng(image);
            if (placement == "loose")
                return WriteFile(game / path, bytes);
            return AddToPack(packs, path, std::move(bytes));
        });
}

// The height of the bar along the bottom of the screen: its picture's.
int BarHeight(const std::map<std::string, sys::Image>& pictures) {
    auto bar = pictures.find("interface\\uibar.png");
    return bar == pictures.end() ? 0 : bar->second.height;
}

// The tab-separated cells of a table's line, without its line end.
std::vector<std::string> Cells(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    std::vector<std::string> cells;
    std::stringstream stream(line);
    for (std::string cell; std::getline(stream, cell, '\t');)
        if (!cell.empty())
            cells.push_back(cell);
    return cells;
}

// A label's tooltip as the game measures it: the interface table's text of the label (text/interface.txt
// and the rows of text/interface/), in the tooltip font, the second row of text/font.txt (face, points,
// style); 0 for a label the table lacks.
std::function<int(const std::string&)> TooltipWidths(const fs::path& sample) {
    auto texts = std::make_shared<std::map<std::string, std::string>>();
    for (const fs::path& part : ListingFiles(sample / "text", "interface")) {
        std::ifstream file(part);
        std::string line;
        for (bool header = part.filename() == "interface.txt"; std::getline(file, line); header = false) {
            const std::vector<std::string> cells = Cells(line);
            if (header || cells.size() < 2)
                continue;
            std::string text = cells[1];
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
            std::string key = cells[0];
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            texts->emplace(key, text);
        }
    }
    std::ifstream fonts(sample / "text" / "font.txt");
    std::string line;
    std::vector<std::string> tooltipFont;
    for (int row = 0; row < 3 && std::getline(fonts, line); ++row)
        tooltipFont = Cells(line);
    auto registry = std::make_shared<sys::FontRegistry>();
    std::shared_ptr<sys::FontFace> face;
    if (tooltipFont.size() >= 3) // points are 96/72 of an em pixel, as the game takes them
        face = registry->CreateFace(tooltipFont[0], std::atoi(tooltipFont[1].c_str()) * 96 / 72,
                                    tooltipFont[2] == "bold", false);
    return [texts, registry, face](const std::string& label) {
        std::string key = label;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        auto text = texts->find(key);
        return text == texts->end() || !face ? 0 : face->Measure(text->second).width;
    };
}

// Every scenes/*.scene as "scenes\<folder>\<name>.kvi", the folder being the name up to its '_' (or where
// its "file" line puts it); every objects/*.objects as the object file "scenes\objects\<name>.kvo". A scene
// that would hide from the player what it draws (SceneLayout.h), put what the player must click outside the
// middle columns of the screen, or hang a dialog's tooltip over another of its buttons, is refused.
bool AddScenes(const fs::path& sample, Packs& packs, const std::map<std::string, sys::Image>& pictures) {
    const std::function<int(const std::string&)> tooltipWidth = TooltipWidths(sample);
    bool outsideMiddle = false;
    for (const fs::path& file : FilesIn(sample / "scenes", ".scene")) {
        std::string source, path, error;
        std::vector<uint8_t> bytes;
        if (!ReadFile(file, source))
            return Fail("cannot read " + file.string());
        const std::string where = file.parent_path().filename().string() + "/" + file.filename().string();
        if (!CompileScene(source, path, bytes, error) ||
            !CheckSceneLayout(source, pictures, BarHeight(pictures), error))
            return Fail(where + " " + error);
        std::vector<std::string> outside =
            ClickablesOutsideMiddleColumns(source, pictures, BarHeight(pictures));
        for (std::string& covering : TooltipsOverButtons(source, pictures, tooltipWidth))
            outside.push_back(std::move(covering));
        for (const std::string& refusal : outside)
            std::fprintf(stderr, "samplegen: %s %s\n", where.c_str(), refusal.c_str());
        // Every scene is looked at before the refusal, so that one run names everything to move.
        outsideMiddle = outsideMiddle || !outside.empty();
        if (!AddToPack(packs, path, std::move(bytes)))
            return false;
    }
    if (outsideMiddle)
        return false;
    for (const fs::path& file : FilesIn(sample / "objects", ".objects")) {
        std::string source, error;
        std::vector<uint8_t> bytes;
        if (!ReadFile(file, source))
            return Fail("cannot read " + file.string());
        if (!CompileObjects(source, bytes, error))
            return Fail(file.filename().string() + " " + error);
        if (!AddToPack(packs, "scenes\\objects\\" + file.stem().string() + ".kvo", std::move(bytes)))
            return false;
    }
    return true;
}

// Each line of files.txt: "pack <pack path> <source>" or "loose <path in the game folder> <source>";
// a relative source is read from the sample folder.
bool AddFiles(const fs::path& sample, const fs::path& game, Packs& packs) {
    return ForEachStatement(
        sample / "files.txt", [&](const SourceStatement& statement, const std::string& where) {
            const std::vector<std::string>& words = statement.words;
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
    return ForEachStatement(sample / "bitmapfonts.txt",
                            [&](const SourceStatement& statement, const std::string& where) {
                                const std::vector<std::string>& words = statement.words;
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

// Streams are loose files in the game folder, everything else goes into the packs.
bool PlaceSound(const std::string& path, bool loose, std::vector<uint8_t> ogg, const fs::path& game,
                Packs& packs) {
    if (!loose)
        return AddToPack(packs, path, std::move(ogg));
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return WriteFile(game / relative, ogg);
}

// The music tracks, the ambient loop and the first effects (SampleSounds.h), then every sound of sounds.txt.
bool AddSounds(const fs::path& sample, const fs::path& game, Packs& packs) {
    for (SampleSound& sound : MakeSampleSounds())
        if (!PlaceSound(sound.path, sound.loose, std::move(sound.ogg), game, packs))
            return false;
    return ForEachListedStatement(
        sample, "sounds", [&](const SourceStatement& statement, const std::string& where) {
            SoundFile sound;
            std::string error;
            if (!MakeSound(statement, sound, error))
                return Fail(where + ": " + error);
            return PlaceSound(sound.path, sound.loose, std::move(sound.ogg), game, packs);
        });
}

// Each movie of movies.txt, a loose file in the game folder: the game opens movies from disk.
bool AddMovies(const fs::path& sample, const fs::path& game,
               const std::map<std::string, sys::Image>& pictures) {
    return ForEachStatement(sample / "movies.txt",
                            [&](const SourceStatement& statement, const std::string& where) {
                                std::vector<uint8_t> ogg;
                                std::string error;
                                if (!MakeMovie(statement, pictures, ogg, error))
                                    return Fail(where + ": " + error);
                                std::string relative = statement.words[0];
                                std::replace(relative.begin(), relative.end(), '\\', '/');
                                return WriteFile(game / relative, ogg);
                            });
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
    std::map<std::string, sys::Image> pictures;
    if (!AddTables(sample, packs) || !AddArt(sample, game, packs, pictures) ||
        !AddScenes(sample, packs, pictures) || !AddFiles(sample, game, packs) ||
        !AddBitmapFonts(sample, packs) || !AddSounds(sample, game, packs) ||
        !AddMovies(sample, game, pictures) || !WritePacks(packs, game / "data"))
        return 1;
    size_t count = 0;
    for (const auto& [name, files] : packs)
        count += files.size();
    std::printf("samplegen: %zu files in %zu packs in %s\n", count, packs.size(),
                (game / "data").string().c_str());
    return 0;
}
