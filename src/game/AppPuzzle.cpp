/*
 * Implements the helpers every mini-game shares: finding objects in the puzzle's owner scene or
 * the current scene, reading numeric parameters and script arguments, loading and saving the
 * profile block, and forwarding to the audio manager, the event loop and the condition evaluator.
 * Each helper first checks its pointer or global. When one is missing it returns null, 0, false or
 * does nothing, so callers need no checks of their own.
 */
#include "game/AppPuzzle.h"

#include "core/Conditions.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/State.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/ObjectTable.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

CObj* FindPuzzleObject(const CPuzzle& puzzle, const char* label, int n) {
    CScene* scene = puzzle.GetOwnerScene();
    return scene && label ? scene->FindObjectByLabel(label, static_cast<int16_t>(n)) : nullptr;
}

CObj* FindNumberedPuzzleObject(const CPuzzle& puzzle, const char* labelPattern, int number) {
    char label[64];
    // The caller's pattern must take exactly one int; a longer result is cut to 63 characters and
    // still ends in a terminator.
    std::snprintf(label, sizeof label, labelPattern, number);
    return FindPuzzleObject(puzzle, label);
}

CObj* FindPuzzleObjectByFileName(const CPuzzle& puzzle, const char* stem) {
    CScene* scene = puzzle.GetOwnerScene();
    if (!scene || !scene->GetObjects() || !stem)
        return nullptr;
    for (CObj* object : scene->GetObjects()->Objects()) {
        std::string_view name = object->GetName();
        // Both kinds of separator count, so "art\\Luggage_1.png" and "art/Luggage_1.png" both
        // reduce to "Luggage_1.png".
        const size_t folder = name.find_last_of("\\/");
        if (folder != std::string_view::npos)
            name.remove_prefix(folder + 1);
        // Only the last extension is cut: "a.b.png" compares as "a.b".
        const size_t extension = name.rfind('.');
        if (extension != std::string_view::npos)
            name.remove_suffix(name.size() - extension);
        // The length test makes "Luggage_1" miss "Luggage_10", and strncasecmp is bounded by the
        // view's size because the view is not null-terminated.
        if (name.size() == std::strlen(stem) && strncasecmp(name.data(), stem, name.size()) == 0)
            return object;
    }
    return nullptr;
}

CObj* FindCurrentSceneObject(const char* namePart, int n) {
    return g_pCurrentScene && namePart ? g_pCurrentScene->FindObject(namePart, static_cast<int16_t>(n), 0)
                                       : nullptr;
}

int ReadPuzzleParameter(CObj* object, const char* key) {
    // Zeroed so a found but empty value still reads as 0.
    char value[32] = {};
    if (!object || !object->FindLabelByKey(key, value, sizeof value))
        return 0;
    return std::atoi(value);
}

bool ReadPuzzleArgument(const char* argument, int first, int last, int* value) {
    if (!argument)
        return false;
    // strtol rather than atoi: atoi's result is undefined for numbers beyond int.
    const long number = std::strtol(argument, nullptr, 10);
    // The range is checked on the long before narrowing, so the cast is exact; "20" against [1,
    // 18] is refused, and text that is no number reads as 0, which fails any range starting at 1.
    if (number < first || number > last)
        return false;
    *value = static_cast<int>(number);
    return true;
}

bool IsPuzzleCommand(const char* command, const char* word) {
    return command && strcasecmp(command, word) == 0;
}

bool LoadPuzzleBlock(const CPuzzle& puzzle, PuzzleBlock& block) {
    if (!g_pState || puzzle.GetPuzzleNumber() == CPuzzle::kNoPuzzleNumber)
        return false;
    return g_pState->GetPuzzleState(puzzle.GetPuzzleNumber(), block);
}

void SavePuzzleBlock(const CPuzzle& puzzle, const uint8_t* layout, size_t size) {
    // A solved puzzle keeps its last stored layout.
    if (puzzle.IsSolved() || !g_pState || puzzle.GetPuzzleNumber() == CPuzzle::kNoPuzzleNumber)
        return;
    PuzzleBlock block = {};
    // A 16-byte layout fills the first 16 bytes; the rest of the block stays zero from its
    // initialiser.
    std::memcpy(block, layout, size < sizeof block ? size : sizeof block);
    g_pState->SetPuzzleState(puzzle.GetPuzzleNumber(), block);
}

void RefusePuzzleScene(const CPuzzle& puzzle, const char* reason) {
    DebugLog("%s: %s; the game stays idle", puzzle.GetName(), reason);
}

void PlayPuzzleSound(const char* name) {
    if (g_pAudioManager)
        g_pAudioManager->Play(name, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}

void RunPuzzleScript(const char* line) {
    if (g_pEventLoop)
        g_pEventLoop->RunScript(line, nullptr);
}

bool PuzzleConditionHolds(const char* list) {
    return EvaluateConditionList(list);
}
