// Bitmap fonts: the input is the font file of the sample's title font (its pages are the sample's own),
// read by the font table at start-up and used to measure and draw lines, plain and wrapped.
#include "FuzzGame.h"

#include "platform/FontManager.h"
#include "platform/TextItem.h"

#include <string>

namespace {

constexpr int kTitleFont = 4; // the row of title.fnt in the sample's font table

// The sample's font table with the title font read from the fuzz folder, and the title font's pages there.
std::vector<FuzzFile> FontFiles(FuzzGame& game) {
    std::vector<FuzzFile> files;
    std::vector<uint8_t> table = game.SampleFile("text\\font.txt");
    std::string text(table.begin(), table.end());
    const size_t at = text.find("title.fnt");
    if (at != std::string::npos)
        text.replace(at, 9, "fuzz\\title.fnt");
    files.push_back({"text\\font.txt", std::vector<uint8_t>(text.begin(), text.end())});
    for (int page = 0; page < 4; ++page) {
        const std::string name = "title_" + std::to_string(page) + ".tga";
        std::vector<uint8_t> bytes = game.SampleFile("interface\\fonts\\" + name);
        if (!bytes.empty())
            files.push_back({"interface\\fonts\\fuzz\\" + name, bytes});
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame game(FuzzGame::Art::AsSampled);
    static const std::vector<FuzzFile> fontFiles = FontFiles(game);
    std::vector<FuzzFile> files = fontFiles;
    files.push_back({"interface\\fonts\\fuzz\\title.fnt", std::vector<uint8_t>(data, data + size)});
    game.Start(files);
    if (g_pFontManager) {
        std::string every;
        for (int c = 1; c < 256; ++c)
            every += char(c);
        TextItem item;
        item.font = kTitleFont;
        item.rect = RECT{-20, 700, 1346, 768};
        item.alpha = 200;
        for (const std::string& text : {std::string("Tavrinel_2 Ag"), every}) {
            item.text = text;
            SIZE extent;
            g_pFontManager->MeasureText(kTitleFont, text.c_str(), extent);
            g_pFontManager->DrawText(item);
            g_pFontManager->DrawTextWrapped(item);
        }
    }
    game.Stop();
    return 0;
}
