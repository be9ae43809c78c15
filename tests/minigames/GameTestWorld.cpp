/*
 * Sets up and drives a headless mini-game world. The constructor writes a puzzles table and a tags
 * table as tab-separated text into the base world's packs, adds a short tone under every sound
 * name, mounts the packs and loads both tables into the node, and only then starts audio. Enter
 * writes and mounts a scene file, deletes the previous scene and makes the new one the global
 * current scene, which Run then steps together with the interpreter and the audio mix. Block and
 * SetBlock move a puzzle's fixed-size state block through base.state.
 */
#include "GameTestWorld.h"

#include "core/ProfileRecord.h"
#include "platform/AudioManager.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include "support/AudioWorld.h"
#include "support/HeadlessAudio.h"
#include "support/ObjectWriter.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <strings.h>

namespace {

// Loaded in every world, whatever sounds a test adds.
const char* const kSounds[] = {"sounds\\puzzle_win.ogg", "sounds\\hint.ogg", "sounds\\bottlepuzzle.ogg",
                               "sounds\\throwdart.ogg", "sounds\\clockclick.ogg"};
const char* const kTags[] = {"doc_menu", "alarm_set"};

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A tenth of a second: long enough to be playing when a test looks, short enough to end within a move.
const std::vector<uint8_t>& ShortTone() {
    // Built once and shared by every sound file added in any world.
    static const std::vector<uint8_t> tone = ToneOgg(AudioWorld::kRate / 10);
    return tone;
}

} // namespace

// Case-insensitive linear search; a name with no row, such as "puz_clock", gives kNoPuzzleNumber,
// which callers test before touching a block.
int16_t GameTestWorld::NumberOf(const char* puzzle) {
    for (const PuzzleNumber& entry : kPuzzleNumbers)
        if (strcasecmp(entry.name, puzzle) == 0)
            return entry.number;
    return CPuzzle::kNoPuzzleNumber;
}

GameTestWorld::GameTestWorld(std::initializer_list<const char*> tags,
                             std::initializer_list<const char*> sounds) {
    std::string puzzles = "puzzles\n";
    std::string tagRows = "tags\n";
    for (const PuzzleNumber& entry : kPuzzleNumbers) {
        // One row per puzzle, e.g. "puz_gate\tpuz_gate\t0\t5"; every tag row starts at 0.
        puzzles +=
            std::string(entry.name) + "\t" + entry.name + "\t0\t" + std::to_string(entry.number) + "\n";
        tagRows += std::string("0\t") + entry.name + "\n";
    }
    for (const char* tag : kTags)
        tagRows += std::string("0\t") + tag + "\n";
    for (const char* tag : tags)
        tagRows += std::string("0\t") + tag + "\n";
    // The clock has no puzzles row, so its tag is added on its own here.
    tagRows += "0\tpuz_clock\n";
    base.AddFile("text\\puzzles.txt", Bytes(puzzles));
    base.AddFile("text\\tags.txt", Bytes(tagRows));
    for (const char* sound : kSounds)
        base.AddFile(sound, ShortTone());
    for (const char* sound : sounds)
        base.AddFile(sound, ShortTone());
    base.Mount();
    node.LoadTable("text\\puzzles.txt");
    node.LoadTable("text\\tags.txt");

    audio = &base.StartAudio();
}

GameTestWorld::~GameTestWorld() {
    m_scene.reset();
    bar.reset();
    // Clears the global so nothing reads the deleted scene after the world is gone.
    g_pCurrentScene = nullptr;
}

std::vector<uint8_t> GameTestWorld::Sprite(const char* name, const char* label, float x, float y, float z,
                                           const TextPairs& parameters) {
    ObjectRecord record;
    record.name = name;
    record.label = label;
    record.x = x;
    record.y = y;
    record.z = z;
    record.labels = parameters;
    return ObjectWriter::Sprite(record);
}

CAppScene& GameTestWorld::Enter(const SceneWriter& scene, int16_t depth, const std::string& sceneName) {
    // Unnamed scenes get a counter suffix, room_game0, room_game1 and so on, so each Enter writes
    // a fresh file instead of reusing an earlier one.
    const std::string name = sceneName.empty() ? "room_game" + std::to_string(m_scenes++) : sceneName;
    base.AddScene(name, scene.Bytes());
    base.Mount();
    // The old scene is deleted before the new one loads, so a block it saves on deletion is
    // already stored when the same game reads it again.
    Leave();
    m_scene = std::make_unique<CAppScene>();
    m_scene->SetDepth(depth);
    m_scene->Load(SceneTestWorld::ScenePath(name).c_str());
    // Set before Enter so the global already points at this scene while entering runs.
    g_pCurrentScene = m_scene.get();
    m_scene->Enter(false, false);
    return *m_scene;
}

void GameTestWorld::Leave() {
    m_scene.reset();
    g_pCurrentScene = nullptr;
}

void GameTestWorld::Script(const char* line) {
    base.loop.RunScript(line, nullptr);
    // One command starts per update; lines queued before this one (a win's "skip reset") go first.
    for (int i = 0; i < 8; ++i)
        base.loop.Update(0);
}

void GameTestWorld::Run(float seconds, float step) {
    // The half-step margin absorbs float drift: Run(1.0f, 0.1f) steps at 0, 0.1 up to 0.9, ten
    // frames, and a running sum like 0.9999 does not add an eleventh.
    for (float time = 0; time < seconds - step / 2; time += step) {
        base.loop.Update(step);
        if (m_scene)
            m_scene->Update(step);
        // The headless output plays only what is mixed: mixing lets the sounds end.
        RunAudio(*audio, step);
    }
}

std::vector<std::string> GameTestWorld::Sounds() const {
    return base.Tracks(AUDIO_CHANNEL_EFFECTS);
}

int GameTestWorld::Wins() const {
    return base.CountStarted("skip reset");
}

bool GameTestWorld::Logged(const std::string& text) const {
    return base.log.Has(text);
}

std::vector<uint8_t> GameTestWorld::Block(int16_t number) const {
    uint8_t block[kPuzzleBlockSize] = {};
    base.state->GetPuzzleState(number, block);
    return std::vector<uint8_t>(block, block + kPuzzleBlockSize);
}

void GameTestWorld::SetBlock(int16_t number, const std::vector<uint8_t>& bytes) {
    uint8_t block[kPuzzleBlockSize] = {};
    // Shorter input is padded with zeros and longer input cut to the block size; an empty vector
    // zeroes the whole block.
    std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), sizeof block), block);
    base.state->SetPuzzleState(number, block);
}

void GameTestWorld::SetItemUsed(const char* name, bool used) {
    if (!bar)
        bar = std::make_unique<CInventory>();
    InventoryItem* item = bar->FindItem(name);
    if (!item) {
        item = new InventoryItem();
        std::snprintf(item->name, sizeof item->name, "%s", name);
        // A new item takes the next index, the current item count.
        item->index = int16_t(bar->Items().size());
        bar->AddNodeItem(item);
    }
    item->state = used ? CInventory::kUsedUp : 1;
}
