#include "core/Conditions.h"
#include "core/DebugLog.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/Random.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "game/AppInventory.h"
#include "platform/Display.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include "support/PackWriter.h"
#include "support/SceneWriter.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// A small world for conditions: node 3, expert mode, tips on; tags, events, items and scene files in
// the packs. The game's bar holds "lamp" (part 2 of three) and "key", "key" is on the cursor and "rope"
// is used up. The scene manager holds the town square with a close-up of the well above it, whose
// overlay screen is a plain one.
class ConditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", m_home.Str().c_str(), 1);
        g_ViewLayerStack.clear();
        PushViewLayer(VIEW_LAYER_SCREEN);
        m_folder.AddPack("text.pak", PackWriter()
                                         .Add("text\\tags.txt", "tags\n0\tdoor\n0\tgate\n0\tcount\n")
                                         .Add("text\\events.txt", "events\n"
                                                                  "is_open\ttag door\n"
                                                                  "quiet\n"
                                                                  "is_closed\t!tag door\n"
                                                                  "loop\tevent loop\n")
                                         .Add("text\\inventory.txt", "inventory\n"
                                                                     "3\tlamp\tA lamp\t3\n"
                                                                     "3\trope\tA rope\n"
                                                                     "3\tkey\tA key\n"));
        m_folder.AddPack(
            "scenes.pak",
            PackWriter()
                .Add("scenes\\Town\\Town_Square.kvi",
                     SceneWriter().Scen("scenes\\Town\\Town_Square.kvi").Done().Bytes())
                .Add("scenes\\Town\\Town_Closeup_Well.kvi",
                     SceneWriter().Scen("scenes\\Town\\Town_Closeup_Well.kvi").Puzz("well").Done().Bytes())
                .Add("scenes\\cellar\\cellar.kvi", "x"));
        m_folder.AddPack("interface.pak",
                         PackWriter().Add("interface\\uibar.kvi", SceneWriter().Scrl(1).Done().Bytes()));
        m_cache.LoadPacks();
        m_bar = std::make_unique<CAppInventory>(); // it loads its bar scene from the packs
        ProfileRecord& profile = m_state.GetCurrentProfile();
        profile.node = 3;
        profile.mode = 1;
        profile.itemStates[0] = 1; // lamp in place 1, with part 2 (mask bit 1)
        profile.itemValues[0] = 0x02;
        profile.itemStates[1] = 99; // rope used up
        profile.itemStates[2] = 2;  // key in place 2
        m_state.SetTutorialOff(false);
        m_node.LoadNode();
        m_node.SetNodeTag("door", 1);
        m_node.SetNodeTag("count", 5);
        m_bar->m_pHeldItem = m_bar->FindItem("key");
        m_scenes.OpenScene("Town_Square", "", false, false);
        m_scenes.OpenScene("Town_Closeup_Well", "", false, false);
    }
    void TearDown() override {
        g_ViewLayerStack.clear();
        SetDebugLogSink(nullptr);
    }

    TempDir m_home;
    TestGameFolder m_folder;
    CFileCache m_cache;
    CState m_state;
    CNodeInfo m_node;
    std::unique_ptr<CAppInventory> m_bar;
    CSceneManager m_scenes;
};

TEST_F(ConditionsTest, EveryWordAgainstTheWorld) {
    struct Case {
        const char* list;
        bool expected;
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
        // The bar in a scene with a puzzle overlay shows the skip meter, not the hint meter.
        {"action inv skipvis", true},
        {"action inv hintvis", false},
        {"action cursor", true},
        {"action glow on", false},
        {"find ring", false},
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(null)");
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

// Without a device the display is not wide; with one, the presented viewport decides.
TEST_F(ConditionsTest, WideScreenReadsThePresentedViewport) {
    EXPECT_FALSE(EvaluateCondition("widescr"));
    sys::Device* previous = g_pD3DDevice;
    g_pD3DDevice = reinterpret_cast<sys::Device*>(&m_state); // only tested for null
    const struct {
        sys::Size viewport;
        bool wide;
    } cases[] = {{{1366, 768}, true}, {{1024, 768}, false}, {{1920, 1080}, true}};
    for (const auto& c : cases) {
        FitView(c.viewport);
        EXPECT_EQ(EvaluateCondition("widescr"), c.wide) << c.viewport.width;
        EXPECT_EQ(EvaluateCondition("!widescr"), !c.wide) << c.viewport.width;
    }
    g_pD3DDevice = previous;
    FitView({1366, 768});
}

TEST_F(ConditionsTest, WithoutTheirOwnersConditionsAreFalse) {
    CInventory* bar = g_pInventory;
    g_pInventory = nullptr;
    CScene* current = g_pCurrentScene;
    g_pCurrentScene = nullptr;
    CSceneManager* scenes = g_pSceneManager;
    g_pSceneManager = nullptr;
    for (const char* condition :
         {"action inv skipvis", "action cursor", "find ring", "has lamp 2", "inventory 0", "using key",
          "used rope", "scene town", "scene town top", "widescr"})
        EXPECT_FALSE(EvaluateCondition(condition)) << condition;
    g_pInventory = bar;
    g_pCurrentScene = current;
    g_pSceneManager = scenes;
}

// The search lower-cases what it searches in place; the scene keeps its path as it was opened.
TEST_F(ConditionsTest, SceneTestLeavesTheScenePathAlone) {
    EXPECT_TRUE(EvaluateCondition("scene WELL"));
    EXPECT_STREQ(g_pCurrentScene->GetPath(), "scenes\\Town\\Town_Closeup_Well.kvi");
}

TEST_F(ConditionsTest, LongListsAreCutNotOverrun) {
    std::string list(300, ',');
    list += "0";
    EXPECT_TRUE(EvaluateConditionList(list.c_str())); // the "0" lies past the copied 255 characters
    std::string group = "(" + std::string(400, 'x') + ")";
    EXPECT_FALSE(EvaluateConditionList(group.c_str()));
}

} // namespace
