// Options and profile files: the input is the options file (its first 16 bytes) and the five slot files
// (the rest, a profile's length each; the last may be cut short). The game starts with them, the main menu
// checks and compacts the profiles, and every mini-game of the current profile restores its saved block on
// a scene that holds the objects it looks for.
#include "FuzzGame.h"

#include "core/NodeInfo.h"
#include "core/ProfileRecord.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

struct MiniGame {
    const char* word;
    int16_t number;                  // its block in the profile
    std::vector<const char*> labels; // the labels it looks its objects up by; "%d" is numbered 0 to 16
};

const std::vector<MiniGame>& MiniGames() {
    static const std::vector<MiniGame> games = {
        {"puz_wheel", 0, {"%d_anchor", "%d_piece"}},
        {"puz_bar", 1, {"%d_bottle"}},
        {"puz_chest", 2, {"%d_square"}},
        {"puz_darts", 3, {"%d_number", "%d_section", "Dart %d", "dart_quad%d", "line", "negative_number"}},
        {"puz_doorlock", 4, {"hotspot_%d_", "image_%d_", "handle_down"}},
        {"puz_gate", 5, {"%d_jewel", "%d_ring"}},
        {"puz_hour", 6, {"%d_num", "dots_%da", "dots_%db", "select"}},
        {"puz_paintings", 7, {"puz_glow%d", "%d"}},
        {"puz_tiles", 8, {"%d_tile"}},
        {"puz_pack", 9, {"game_grid", "game_pile", "%d"}},
        {"puz_stack", 10, {"blocker", "game_grid", "%d"}},
        {"puz_pool", 11, {"%d"}},
        {"puz_suitcase", 12, {"lock_%d", "%d"}},
        {"puz_watch", 13, {"%d_hand", "%d_lights", "%d_switch"}},
        {"puz_wires",
         14,
         {"%d_light", "%d_green_on", "%d_red_on", "%d_switch_hotspot", "%d_switch_left", "%d_switch_right"}},
        {"puz_clock", CPuzzle::kNoPuzzleNumber, {"%d_hand", "alarm_set"}},
    };
    return games;
}

std::vector<uint8_t> Sprite(const std::string& label, int index) {
    ObjectRecord record;
    record.name = "scenes\\ui\\art\\button.png";
    record.label = label;
    record.x = float(40 * (index % 30));
    record.y = float(40 * (index / 30));
    record.z = 100;
    return ObjectWriter::Sprite(record);
}

std::vector<uint8_t> GameScene(const MiniGame& game) {
    SceneWriter scene;
    scene.Puzz(game.word);
    int index = 0;
    for (const char* pattern : game.labels) {
        const bool numbered = std::string(pattern).find("%d") != std::string::npos;
        for (int n = 0; n <= (numbered ? 16 : 0); ++n) {
            char label[64];
            std::snprintf(label, sizeof label, pattern, n);
            scene.Object(Sprite(label, index++));
        }
    }
    return scene.Done().Bytes();
}

std::vector<FuzzFile> GameFiles() {
    std::vector<FuzzFile> files;
    std::string puzzles = "puzzles\n";
    for (const MiniGame& game : MiniGames()) {
        files.push_back({std::string("scenes\\fuzz\\fuzz_") + game.word + ".kvi", GameScene(game)});
        if (game.number != CPuzzle::kNoPuzzleNumber)
            puzzles +=
                std::string(game.word) + "\t" + game.word + "\t0\t" + std::to_string(game.number) + "\n";
    }
    files.push_back({"text\\fuzzpuzzles.txt", std::vector<uint8_t>(puzzles.begin(), puzzles.end())});
    return files;
}

std::map<std::string, std::vector<uint8_t>> SaveFiles(const uint8_t* data, size_t size) {
    std::map<std::string, std::vector<uint8_t>> saves;
    const size_t options = std::min<size_t>(size, OptionsBlock::kFileSize);
    saves["options.kvi"] = std::vector<uint8_t>(data, data + options);
    size_t at = options;
    for (int slot = 0; slot < kProfileCount && at < size; ++slot) {
        const size_t length = std::min<size_t>(size - at, ProfileRecord::kFileSize);
        saves["slot" + std::to_string(slot) + ".kvi"] = std::vector<uint8_t>(data + at, data + at + length);
        at += length;
    }
    return saves;
}

void Visit(FuzzGame& game, const std::string& scene) {
    if (!g_pSceneManager || !g_pSceneManager->OpenScene(scene.c_str(), "", false, false))
        return;
    // One frame drawn; the update of the next visit deletes it, and leaving saves the mini-game's block
    // again.
    game.Run(1, 0.1f);
    g_pSceneManager->CloseScene();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame game;
    static const std::vector<FuzzFile> files = GameFiles();
    game.Start(files, SaveFiles(data, size));
    if (g_pNodeInfo)
        g_pNodeInfo->LoadTable("text\\fuzzpuzzles.txt");
    if (g_pSceneManager && g_pSceneManager->OpenScene("menu_main", "", false, false) && g_pCurrentScene &&
        g_pCurrentScene->GetPuzzle())
        g_pCurrentScene->GetPuzzle()->OnCommand("profiles", "");
    game.Run(2, 0.1f);
    for (const MiniGame& miniGame : MiniGames())
        Visit(game, std::string("fuzz_") + miniGame.word);
    game.Run(1, 0.1f, FuzzGame::Draw::No);
    game.Stop();
    return 0;
}
