#pragma once
#include "core/Rect.h"

#include <cstdint>
#include <optional>
#include <string>

class CObjSprite;

// Rows of the node tables, in the form the lookups, the dialogue box, the tutorial and the journal read.
// Optional texts are absent when the row has no such cell (or, where noted, when the cell is "0").

struct NodeEvent {
    std::string name;
    std::optional<std::string> script;
};

struct NodeTag {
    char name[16] = {};
    int16_t value = 0;
    int16_t index = 0; // slot of its byte in the profile
};

struct NodePuzzle {
    char name[32] = {}; // the overlay screen's name
    char label[16] = {};
    int16_t number = 0;
    std::string data; // the overlay screen reads it as its puzzle number
    std::optional<std::string> extra;
};

struct DialogueLine {
    char conversationId[24] = {};
    char lineId[8] = {};
    char character[32] = {};
    std::string text;
    int16_t x = 0;
    int16_t y = 0;
    float start = 0.0f;                // seconds
    float end = 0.0f;                  // seconds
    std::optional<std::string> script; // absent also for "0"
};

struct JournalEntry {
    char artName[16] = {};
    std::optional<std::string> condition; // rows without one are never paged
    int16_t index = 0;                    // slot of its page byte in the profile
    int16_t page = 0;                     // 0: not in the journal
    CObjSprite* pageSprite = nullptr;     // owned by the journal, which frees it before the node goes
};

struct TutorialEntry {
    std::string key; // rows sharing a key are the pages of one tip
    int16_t arrow = -1;
    // Negative pairs (-1 -1, -2 -2, -3 -3) are placement rules that the tutorial resolves and writes back.
    int16_t x = 0;
    int16_t y = 0;
    std::string text;
    RECT target;
    bool hasTarget = false; // all four target cells were given
};

struct TaskEntry {
    std::string text;
    std::string showCondition;
    std::string hideCondition;
    std::optional<std::string> details; // absent also for "0"
    int16_t hasDetails = 0;
};
