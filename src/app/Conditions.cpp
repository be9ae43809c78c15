#include "core/Conditions.h"

#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/Random.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "platform/Display.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kListSize = 256;
constexpr size_t kWordSize = 256;
constexpr size_t kEventScriptSize = 1024;

// Conditions naming events can name each other; nesting stops where the interpreter's event expansion
// stops.
int g_eventDepth = 0;

struct Words {
    char word[kWordSize];
    char a[kWordSize];
    char b[kWordSize];
    char c[kWordSize];
};

bool Equals(const char* text, const char* word) {
    return strcasecmp(text, word) == 0;
}

// Compares a 16-bit value with an argument that may start with "<" or ">".
bool Compare(int16_t value, const char* argument) {
    if (argument[0] == '<')
        return value < static_cast<int16_t>(std::atoi(argument + 1));
    if (argument[0] == '>')
        return value > static_cast<int16_t>(std::atoi(argument + 1));
    return value == static_cast<int16_t>(std::atoi(argument));
}

// The current scene's overlay screen answers; false when there is none.
bool OverlayTest(const char* word, const char* argument) {
    CPuzzle* overlay = g_pCurrentScene ? g_pCurrentScene->GetPuzzle() : nullptr;
    return overlay && overlay->TestCondition(word, argument);
}

bool TestAction(const Words& w) {
    if (Equals(w.a, "inv"))
        return g_pInventory && g_pInventory->TestCondition(w.b, w.c);
    return OverlayTest(w.a, w.b);
}

bool TestEvent(const Words& w) {
    if (g_eventDepth >= CEventLoop::kMaxEventDepth) {
        DebugLog("condition event %s nested too deep", w.a);
        return false;
    }
    char script[kEventScriptSize] = {};
    if (g_pNodeInfo)
        g_pNodeInfo->GetNodeEvent(w.a, script);
    ++g_eventDepth;
    bool result = EvaluateConditionList(script);
    --g_eventDepth;
    return result;
}

bool TestFind(const Words& w) {
    return OverlayTest("find", w.a);
}

bool TestHas(const Words& w) {
    return g_pInventory && g_pInventory->HasItem(w.a, static_cast<int16_t>(std::atoi(w.b)));
}

bool TestInventory(const Words& w) {
    return g_pInventory &&
           static_cast<int16_t>(g_pInventory->CountHeldItems()) == static_cast<int16_t>(std::atoi(w.a));
}

bool TestNode(const Words& w) {
    return g_pState && Compare(g_pState->GetNode(), w.a);
}

bool TestMode(const Words& w) {
    return g_pState && g_pState->GetMode() == static_cast<int16_t>(std::atoi(w.a));
}

bool TestRand(const Words& w) {
    int n = std::atoi(w.a);
    return n > 0 && RandomNext() % n == 0;
}

bool TestSceneExists(const char* name) {
    if (!g_pFileCache)
        return false;
    // A scene's folder is its name up to the first "_"; a name without one is its own folder.
    char folder[kWordSize];
    std::snprintf(folder, sizeof folder, "%s", name);
    if (char* underscore = std::strchr(folder, '_'))
        *underscore = 0;
    char path[2 * kWordSize + 16];
    std::snprintf(path, sizeof path, "scenes\\%s\\%s.kvi", folder, name);
    return g_pFileCache->FileExists(path);
}

bool TestScene(const Words& w) {
    if (Equals(w.a, "exists"))
        return TestSceneExists(w.b);
    // "Top" names the first scene of the stack that is shown and not closing.
    const CScene* scene = !Equals(w.b, "top") ? g_pCurrentScene
                          : g_pSceneManager   ? g_pSceneManager->GetBottomActiveScene()
                                              : nullptr;
    if (!scene)
        return false;
    // The search lower-cases both texts in place; the scene keeps its path's case.
    char path[kWordSize];
    std::snprintf(path, sizeof path, "%s", scene->GetPath());
    char text[kWordSize];
    std::memcpy(text, w.a, sizeof text);
    return StrStrNoCase(path, text) != nullptr;
}

bool TestTag(const Words& w) {
    int16_t value = g_pNodeInfo ? g_pNodeInfo->GetNodeTag(w.a) : -1;
    return w.b[0] ? Compare(value, w.b) : value >= 1;
}

bool TestTutorial(const Words&) {
    return g_pState && !g_pState->IsTutorialOff();
}

bool TestUsing(const Words& w) {
    const InventoryItem* held = g_pInventory ? g_pInventory->m_pHeldItem : nullptr;
    return held && Equals(held->name, w.a);
}

bool TestUsed(const Words& w) {
    return g_pInventory && g_pInventory->IsItemUsed(w.a);
}

// The back buffer's viewport, as presented; no device, no display to be wide.
bool TestWideScreen(const Words&) {
    const int width = g_rcDisplay.right - g_rcDisplay.left;
    const int height = g_rcDisplay.bottom - g_rcDisplay.top;
    if (!g_pD3DDevice || height <= 0)
        return false;
    return static_cast<float>(width) / static_cast<float>(height) > 1.3333334f;
}

bool Always(const Words&) {
    return true;
}
bool Never(const Words&) {
    return false;
}

const struct {
    const char* word;
    bool (*test)(const Words&);
} kConditionWords[] = {
    {"0", Never},
    {"1", Always},
    {"action", TestAction},
    {"event", TestEvent},
    {"find", TestFind},
    {"has", TestHas},
    {"inventory", TestInventory},
    {"node", TestNode},
    {"mode", TestMode},
    {"rand", TestRand},
    {"scene", TestScene},
    {"tag", TestTag},
    {"tutorial", TestTutorial},
    {"using", TestUsing},
    {"used", TestUsed},
    {"widescr", TestWideScreen},
    {"pcver", Always},
};

// Replaces every parenthesised group by "1" or "0", its value as a list of its own. A "(" inside a
// group restarts it; a group left open takes the rest of the list.
void RewriteGroups(const char* list, char* out, size_t outSize) {
    char group[kListSize];
    size_t groupLength = 0;
    size_t length = 0;
    bool inGroup = false;
    auto emit = [&](char c) {
        if (length + 1 < outSize)
            out[length++] = c;
    };
    auto closeGroup = [&] {
        group[groupLength] = 0;
        emit(EvaluateConditionList(group) ? '1' : '0');
        inGroup = false;
    };
    for (const char* p = list; *p; ++p) {
        if (*p == '(') {
            inGroup = true;
            groupLength = 0;
        } else if (*p == ')' && inGroup) {
            closeGroup();
        } else if (inGroup) {
            if (groupLength + 1 < sizeof group)
                group[groupLength++] = *p;
        } else {
            emit(*p);
        }
    }
    if (inGroup)
        closeGroup();
    out[length] = 0;
}

} // namespace

bool EvaluateConditionList(const char* list) {
    if (!list || !list[0] || std::strcmp(list, "1") == 0)
        return true;
    char rewritten[kListSize];
    if (std::strchr(list, '('))
        RewriteGroups(list, rewritten, sizeof rewritten);
    else
        std::snprintf(rewritten, sizeof rewritten, "%s", list);

    bool anyOf = std::strchr(rewritten, '|') != nullptr;
    char* rest = nullptr;
    for (char* item = strtok_r(rewritten, ",|", &rest); item; item = strtok_r(nullptr, ",|", &rest)) {
        bool value = EvaluateCondition(item);
        if (anyOf && value)
            return true;
        if (!anyOf && !value)
            return false;
    }
    return !anyOf;
}

bool EvaluateCondition(const char* condition) {
    if (!condition)
        return false;
    bool negated = false;
    if (condition[0] == '!') {
        negated = true;
        condition += 1;
    } else if (condition[0] == ' ' && condition[1] == '!') {
        negated = true;
        condition += 2;
    }
    Words words;
    SplitFields(condition, " ", words.word, words.a, words.b, words.c);
    bool result = false;
    for (const auto& entry : kConditionWords) {
        if (Equals(words.word, entry.word)) {
            result = entry.test(words);
            break;
        }
    }
    // Every other word, the other editions' words among them ("macver", "dsver", "wiiver", any "iosver",
    // "cheat", "debug", "survey"), is false.
    return result != negated;
}
