// Text tables: the first byte of the input picks the table, the rest is its contents, put in the packs in
// place of the sample's table and read where the game reads it.
#include "FuzzGame.h"

#include "core/EventLoop.h"
#include "core/NodeInfo.h"
#include "platform/FontManager.h"
#include "platform/TextItem.h"
#include "scene/SceneManager.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"

#include "support/SceneWriter.h"

#include <string>

namespace {

// The enum's values are what the first byte picks, modulo kTableCount, so kTableCount must stay
// last; with seven tables a first byte of 9 gives 9 % 7 = 2, kFont.
enum Table : uint8_t { kNode, kInterface, kFont, kHelp, kCredits, kMap, kSubtitles, kTableCount };

// Gives the pack path whose contents the rest of the input replaces; kSubtitles, and anything past
// the named cases, falls to the default.
const char* PathOf(Table table) {
    switch (table) {
        case kNode:
            return "text\\events.txt"; // any node table holds any of the eight sections
        case kInterface:
            return "text\\interface.txt";
        case kFont:
            return "text\\font.txt";
        case kHelp:
            return "text\\help.txt";
        case kCredits:
            return "text\\credits.txt";
        case kMap:
            return "text\\map.txt";
        default:
            return "text\\intro.txt"; // the subtitles of the movie "intro"
    }
}

void OpenScene(const char* name) {
    if (g_pSceneManager)
        g_pSceneManager->OpenScene(name, "", false, false);
}

// Each case makes the game read the replaced table at the place it reads it (a node start, an
// interface key, a scene that shows the text, a dialogue), then runs frames so the text is laid
// out and drawn.
void Read(Table table, FuzzGame& game) {
    switch (table) {
        case kNode:
            if (g_pNodeInfo) {
                g_pNodeInfo->LoadNode();
                g_pNodeInfo->StartNode(1, true);
                g_pNodeInfo->UpdateJournal();
            }
            OpenScene("room_gallery");
            game.Run(4, 0.25f);
            break;
        case kInterface:
            if (g_pInterface) {
                std::string text;
                for (const char* key : {"title", "welcome", "pause1", "corrupt2", "gallery_tile"})
                    g_pInterface->GetInterfaceText(key, text);
            }
            OpenScene("ui_ok");
            game.Run(2, 0.25f);
            break;
        case kFont:
            if (g_pFontManager) {
                TextItem item;
                item.text = "Tavrinel 2";
                item.rect = RECT{100, 100, 400, 300};
                // At most 16 fonts are drawn, however many the fuzzed table declares, which bounds
                // each run's work.
                for (int font = 0; font < g_pFontManager->GetFontCount() && font < 16; ++font) {
                    item.font = int16_t(font);
                    g_pFontManager->DrawText(item);
                }
            }
            break;
        case kHelp:
            OpenScene("ui_help");
            game.Run(2, 0.25f);
            break;
        case kCredits:
            OpenScene("menu_credits");
            game.Run(4, 0.5f);
            break;
        case kMap:
            // fuzz_map is the scene passed to Start as mapScene, since it holds the "map" puzzle
            // that reads this table.
            OpenScene("fuzz_map");
            game.Run(2, 0.25f);
            break;
        default:
            if (g_pNodeInfo)
                g_pNodeInfo->LoadSubtitles("intro");
            if (g_pDialogue)
                g_pDialogue->Start("intro", true, 0.0f);
            game.Run(4, 0.5f);
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame game;
    // Built once and handed to every Start, whatever table the input picks.
    static const std::vector<uint8_t> mapScene = SceneWriter().Puzz("map").Done().Bytes();
    // An empty input has no byte to pick a table, so it returns before the game starts.
    if (size == 0)
        return 0;
    // The modulo keeps every byte value on a table: for example 200 % 7 = 4, kCredits.
    const auto table = Table(data[0] % kTableCount);
    // A one-byte input leaves the chosen table empty.
    game.Start({{PathOf(table), std::vector<uint8_t>(data + 1, data + size)},
                {"scenes\\fuzz\\fuzz_map.kvi", mapScene}});
    Read(table, game);
    game.Stop();
    return 0;
}
