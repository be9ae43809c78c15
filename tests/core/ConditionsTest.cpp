#include "core/Conditions.h"
#include "core/DebugLog.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/Random.h"
#include "core/State.h"
#include "core/StateHooks.h"

#include "support/PackWriter.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// A small world for conditions: node 3, expert mode, tips on; tags, events, scene files in the packs; a
// fake inventory bar holding "lamp" (part 2 of three) with "rope" used up and "key" on the cursor; an
// overlay screen answering "glow on" and "find ring"; the current scene is a close-up over the town.
class ConditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder.AddPack("text.pak", PackWriter()
                                         .Add("text\\tags.txt", "tags\n0\tdoor\n0\tgate\n0\tcount\n")
                                         .Add("text\\events.txt", "events\n"
                                                                  "is_open\ttag door\n"
                                                                  "quiet\n"
                                                                  "is_closed\t!tag door\n"
                                                                  "loop\tevent loop\n"));
        m_folder.AddPack(
            "scenes.pak",
            PackWriter().Add("scenes\\town\\town_square.kvi", "x").Add("scenes\\cellar\\cellar.kvi", "x"));
        m_cache.LoadPacks();
        m_state.GetCurrentProfile().node = 3;
        m_state.GetCurrentProfile().mode = 1;
        m_state.SetTutorialOff(false);
        m_node.LoadNode();
        m_node.SetNodeTag("door", 1);
        m_node.SetNodeTag("count", 5);

        g_StateHooks.inventoryTestCondition = [](const char* word, const char*) {
            return std::strcmp(word, "hintvis") == 0;
        };
        g_StateHooks.inventoryHasItem = [](const char* item, int16_t part) {
            return strcasecmp(item, "lamp") == 0 && (part == 2 || part == -1);
        };
        g_StateHooks.countHeldItems = [] { return 2; };
        g_StateHooks.heldItemName = [] { return "Key"; };
        g_StateHooks.isItemUsed = [](const char* item) { return strcasecmp(item, "rope") == 0; };
        g_StateHooks.overlayTestCondition = [](const char* word, const char* argument) {
            return (std::strcmp(word, "glow") == 0 && std::strcmp(argument, "on") == 0) ||
                   (std::strcmp(word, "find") == 0 && std::strcmp(argument, "ring") == 0);
        };
        g_StateHooks.currentScenePath = [this] { return m_currentPath; };
        g_StateHooks.bottomActiveScenePath = [this] { return m_bottomPath; };
        g_StateHooks.visibleSize = [this](int& width, int& height) {
            width = m_width;
            height = 768;
            return true;
        };
    }
    void TearDown() override {
        g_StateHooks = StateHooks{};
        SetDebugLogSink(nullptr);
    }

    TestGameFolder m_folder;
    CFileCache m_cache;
    CState m_state;
    CNodeInfo m_node;
    char m_currentPath[64] = "scenes\\town\\Town_Closeup_Well.kvi";
    char m_bottomPath[64] = "scenes\\town\\Town_Square.kvi";
    int m_width = 1366;
};

TEST_F(ConditionsTest, EveryWordAgainstTheWorld) {
    struct Case {
        const char* list;
        bool expected;
        int width = 1366;
    } cases[] = {
        // Fixed words and negation.
        {nullptr, true},
        {"", true},
        {"1", true},
        {"0", false},
        {"!0", true},
        {"!1", false},
        {" !1", false},
        {"pcver", true},
        {"PCVER", true},
        {"macver", false},
        {"dsver", false},
        {"wiiver", false},
        {"myiosverx", false},
        {"cheat", false},
        {"debug", false},
        {"survey", false},
        {"nonsense", false},
        {"!nonsense", true},
        // Tags: value 1 or more without a comparison; "=", "<", ">" with one; unknown tags are -1.
        {"tag door", true},
        {"tag gate", false},
        {"tag gate 0", true},
        {"tag count 5", true},
        {"tag count >4", true},
        {"tag count >5", false},
        {"tag gate <2", true},
        {"tag missing <2", true},
        {"tag missing", false},
        {"tag missing -1", true},
        {"!tag gate", true},
        // Node, mode, tutorial, inventory.
        {"node 3", true},
        {"node >2", true},
        {"node <3", false},
        {"node >3", false},
        {"mode 1", true},
        {"mode 0", false},
        {"tutorial", true},
        {"has lamp 2", true},
        {"has lamp", false},
        {"has rope", false},
        {"inventory 2", true},
        {"inventory 1", false},
        {"using key", true},
        {"using lamp", false},
        {"used rope", true},
        {"used lamp", false},
        {"action inv hintvis", true},
        {"action inv skipvis", false},
        {"action glow on", true},
        {"action glow off", false},
        {"find ring", true},
        {"find coin", false},
        // Events as named conditions.
        {"event is_open", true},
        {"event is_closed", false},
        {"event quiet", true},
        {"event unknown", true},
        {"event loop", false}, // nests until the limit, where it is false
        // Scenes: the path test ignores case; "top" tests the bottom active scene.
        {"scene closeup", true},
        {"scene square", false},
        {"scene square top", true},
        {"scene exists town_square", true},
        {"scene exists town_hall", false},
        {"scene exists cellar", true},
        // Random with one outcome, and counts without any.
        {"rand 1", true},
        {"rand 0", false},
        {"rand -4", false},
        // Lists: "," all, "|" any, and once there is a "|" every separator is an alternative.
        {"tag door, tag gate", false},
        {"tag door,mode 1", true},
        {"tag door | tag gate", true},
        {"tag gate|tag missing", false},
        {"tag gate, tag missing | tag door", true},
        {",,tag door,", true},
        // Groups.
        {"(tag gate | tag door), mode 1", true},
        {"(tag gate | tag door), mode 0", false},
        {"!(tag gate | tag door), mode 1", false},
        {"!(tag gate, tag door)", true},
        {"(tag gate | (tag door), mode 1", true}, // an inner "(" restarts the group
        {"mode 1, (tag gate | tag door", true},   // an unclosed group takes the rest
        {"mode 1, (tag gate, tag door", false},
        // Display: wider than 4:3.
        {"widescr", true, 1366},
        {"widescr", false, 1024},
        {"!widescr", true, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(null)");
        m_width = c.width;
        EXPECT_EQ(EvaluateConditionList(c.list), c.expected);
    }
}

TEST_F(ConditionsTest, EventThatNamesItselfStopsWithALogLine) {
    std::vector<std::string> log;
    SetDebugLogSink([&](const std::string& line) { log.push_back(line); });
    EXPECT_FALSE(EvaluateCondition("event loop"));
    EXPECT_EQ(log, std::vector<std::string>{"condition event loop nested too deep"});
    EXPECT_TRUE(EvaluateCondition("!event loop"));
}

TEST_F(ConditionsTest, WithoutTheirOwnersConditionsAreFalse) {
    g_StateHooks = StateHooks{};
    for (const char* condition :
         {"action inv hintvis", "action glow on", "find ring", "has lamp 2", "inventory 0", "using key",
          "used rope", "scene town", "scene town top", "widescr"})
        EXPECT_FALSE(EvaluateCondition(condition)) << condition;
}

TEST_F(ConditionsTest, SceneTestLowerCasesTheScenePath) {
    EXPECT_TRUE(EvaluateCondition("scene WELL"));
    EXPECT_STREQ(m_currentPath, "scenes\\town\\town_closeup_well.kvi");
}

TEST_F(ConditionsTest, LongListsAreCutNotOverrun) {
    std::string list(300, ',');
    list += "0";
    EXPECT_TRUE(EvaluateConditionList(list.c_str())); // the "0" lies past the copied 255 characters
    std::string group = "(" + std::string(400, 'x') + ")";
    EXPECT_FALSE(EvaluateConditionList(group.c_str()));
}

} // namespace
