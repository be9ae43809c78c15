#pragma once
#include "core/NodeInfo.h"
#include "game/AppScene.h"

#include "support/ObjectWriter.h"
#include "support/SceneTestWorld.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class CAudioManager;
class CInventory;

// A mini-game's world: the scene test world with a node whose puzzles table gives every mini-game a
// block (GameTestWorld::kPuzzleNumbers), tags for the puzzles and the items they test, and an audio
// manager on the headless output whose effect sounds are short tones in the packs. A test writes its scene
// with SceneWriter, enters it as the current scene (its overlay built by the game's factory), plays through
// commands, clicks and frames, leaves, and enters again.
class GameTestWorld {
public:
    struct PuzzleNumber {
        const char* name;
        int16_t number;
    };
    // The clock has no row: it keeps no block.
    static constexpr PuzzleNumber kPuzzleNumbers[] = {
        {"puz_wheel", 0},  {"puz_bar", 1},   {"puz_chest", 2},     {"puz_darts", 3},  {"puz_doorlock", 4},
        {"puz_gate", 5},   {"puz_hour", 6},  {"puz_paintings", 7}, {"puz_tiles", 8},  {"puz_pack", 9},
        {"puz_stack", 10}, {"puz_pool", 11}, {"puz_suitcase", 12}, {"puz_watch", 13}, {"puz_wires", 14},
    };
    static int16_t NumberOf(const char* puzzle);

    // Extra tags (beyond the puzzle names, "doc_menu" and "alarm_set") and extra sound files to play.
    explicit GameTestWorld(std::initializer_list<const char*> tags = {},
                           std::initializer_list<const char*> sounds = {});
    ~GameTestWorld();

    // An image of that size for sprites of that name (the name of a sprite record is its image).
    void AddImage(const char* name, int width, int height) { base.textures.Add(name, width, height); }
    // A visible sprite record at (x, y) with a label and named parameters (key, value).
    static std::vector<uint8_t> Sprite(const char* name, const char* label, float x, float y, float z = 100,
                                       const TextPairs& parameters = {});

    // Writes the scene file (under the name given, or a fresh "room_" name) and enters it as the current
    // scene at that depth, in place of the scene entered before (which is deleted first, as on leaving).
    CAppScene& Enter(const SceneWriter& scene, int16_t depth = 0, const std::string& name = "");
    // Deletes the current scene (its overlay saves its block first) and forgets it.
    void Leave();
    CAppScene* Scene() const { return m_scene.get(); }
    CPuzzle* Overlay() const { return m_scene ? m_scene->GetPuzzle() : nullptr; }
    template <class T> T* Puzzle() const { return dynamic_cast<T*>(Overlay()); }

    // Runs the line on the main interpreter as a click script would, and lets the commands queued before it
    // and its own start (no time passes: a wait stays waiting).
    void Script(const char* line);
    // Frames of step seconds: the interpreter, then the scene (its objects' tweens and its overlay), then the
    // sound output, so sounds end as they would.
    void Run(float seconds, float step = 0.01f);

    // The sounds playing on the effects channel, oldest first (each test sound lasts a tenth of a second of
    // Run).
    std::vector<std::string> Sounds() const;
    std::vector<uint8_t> Block(int16_t number) const;
    // The inventory model holds the item, used up or in the bar (it is made with the first item).
    void SetItemUsed(const char* item, bool used);
    void SetBlock(int16_t number, const std::vector<uint8_t>& bytes);
    // The wins so far: each runs "skip reset" (recorded, as the world records "skip").
    int Wins() const;
    // Whether a diagnostic line logged while the world lives holds the text.
    bool Logged(const std::string& text) const;

    SceneTestWorld base;
    CNodeInfo node;
    CAudioManager* audio = nullptr; // the base world's
    std::unique_ptr<CInventory> bar;

private:
    std::unique_ptr<CAppScene> m_scene;
    int m_scenes = 0;
};
