#include "core/EventLoop.h"
#include "core/DebugLog.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "scene/SceneManager.h"
#include "ui/Interface.h"

#include "support/InterpreterLog.h"
#include "support/PackWriter.h"
#include "support/TempDir.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

CObj* FakeObject(int n) {
    static char storage[4];
    return reinterpret_cast<CObj*>(&storage[n]);
}

// The interpreter with the game's verbs; what it started is read from its log. "say" is no verb of the
// game, so it completes at once and does nothing; "waitfor movieobj" waits until a video object reports.
class EventLoopTest : public ::testing::Test {
protected:
    // Runs updates until the interpreter is idle or waits for a target.
    void Drain(CEventLoop& loop) {
        for (int frame = 0; frame < 200 && loop.IsBusy(); ++frame)
            loop.Update(0.1f);
    }
    std::vector<std::string> Started() const { return log.Started(); }

    InterpreterLog log;
};

struct LineCase {
    const char* line;
    std::vector<std::string> queued;
};

TEST_F(EventLoopTest, LinesQueueTheCommandsTheirGuardsLetThrough) {
    const LineCase cases[] = {
        {"say 1, say 2", {"say 1", "say 2"}},
        {"say   a   b", {"say a b"}},
        {"(0), say x, (1), say y", {"say y"}},
        {"say a, (0), say b", {"say a"}},
        {"(1), say a, (0), say b, (1), say c", {"say a", "say c"}},
        // A guard that holds a comma is one condition list over all of its items.
        {"(1, 0), say x", {}},
        {"(1, 1), say x", {"say x"}},
        {"(1, 1, 0) say ignored, say x", {}},
        {"before (1) after, say x", {"say x"}},
        {",,say a,, say b,", {"say a", "say b"}},
        {"   , say a", {"say a"}},
        // An unclosed guard swallows the rest of the line.
        {"say a, (1, say b, say c", {"say a"}},
        {"event scene, say a", {"event scene", "say a"}},
        {"say 1 2 3 4 5 6 7 8 9 10", {"say 1 2 3 4 5 6 7 8"}},
        {"", {}},
    };
    for (const LineCase& test : cases) {
        CEventLoop loop;
        log.Clear();
        loop.RunScript(test.line, nullptr);
        Drain(loop);
        EXPECT_EQ(Started(), test.queued) << test.line;
    }
}

TEST_F(EventLoopTest, OverlongInputIsCutToItsFields) {
    CEventLoop loop;
    std::string longWord(300, 'w');
    loop.RunScript(("say " + longWord + " " + longWord).c_str(), nullptr);
    loop.QueueCommand(std::string(100, 'v').c_str(), std::string(100, 'p').c_str(), longWord.c_str());
    Drain(loop);
    // The script item is cut to 255 characters before it is split; the queued words to 63 and 255.
    const std::vector<std::string> started = Started();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], "say " + std::string(251, 'w'));
    EXPECT_EQ(started[1], std::string(63, 'v') + " " + std::string(100, 'p') + " " + std::string(63, 'w'));

    // A guard longer than its buffer cannot be read as written and counts as false; the next guard
    // is read as usual.
    log.Clear();
    loop.RunScript(("(1" + std::string(400, ' ') + "), say x, (1), say y").c_str(), nullptr);
    Drain(loop);
    EXPECT_EQ(Started(), std::vector<std::string>{"say y"});

    // A line past 1023 characters is cut; the commands that fit still run.
    log.Clear();
    std::string line = "say first";
    while (line.size() < 1100)
        line += ", say more";
    loop.RunScript(line.c_str(), nullptr);
    Drain(loop);
    // 9 characters of "say first" and 101 whole ", say more" fit; the cut item " sa" starts as well.
    EXPECT_EQ(Started().front(), "say first");
    EXPECT_EQ(Started().size(), 103u);
}

TEST_F(EventLoopTest, CompletionWithTheWrongVerbOrArgumentChangesNothing) {
    CEventLoop loop;
    loop.RunScript("waitfor movieobj door, say next", nullptr);
    loop.Update(0.1f);
    ASSERT_TRUE(loop.IsCurrentCommand("waitfor", "movieobj"));

    loop.EventDone("fade", nullptr);
    loop.EventDone("waitfor", "take");
    loop.Update(0.1f);
    EXPECT_TRUE(loop.IsCurrentCommand("WAITFOR", "MovieObj", "door"));
    EXPECT_FALSE(loop.IsCurrentCommand("waitfor", "movieobj", "window"));

    loop.EventDone("WaitFor", "MOVIEOBJ");
    EXPECT_FALSE(loop.IsCurrentCommand("waitfor"));
    loop.Update(0.1f);
    EXPECT_EQ(Started().back(), "say next");
}

// The interface's full-screen fade reports "fade" from its update, which starts the next fade at once.
TEST_F(EventLoopTest, FadesAndWaitsChainWithinTheCompletingCall) {
    CEventLoop loop;
    CInterface ui;
    loop.RunScript("fade out null, fade in null, waitfor movieobj, waitfor movieobj, say after", nullptr);
    loop.Update(0.1f);
    EXPECT_EQ(Started(), std::vector<std::string>{"fade out null"});

    ui.Update(1.0f); // 750 alpha units a second: black
    EXPECT_EQ(Started().back(), "fade in null");
    EXPECT_TRUE(loop.IsCurrentCommand("fade", "in"));
    EXPECT_EQ(ui.m_nFadeMode, 2);
    ui.Update(1.0f);
    EXPECT_EQ(Started().back(), "waitfor movieobj");
    loop.EventDone("waitfor", "movieobj");
    EXPECT_EQ(Started().size(), 4u);
    loop.EventDone("waitfor", "movieobj");
    // Any other verb waits for the next frame.
    EXPECT_EQ(Started().back(), "waitfor movieobj");
    loop.Update(0.1f);
    EXPECT_EQ(Started().back(), "say after");
}

TEST_F(EventLoopTest, InstantCommandsTakeOneUpdateEach) {
    CEventLoop loop;
    loop.RunScript("say 1, nosuchverb, say 2", nullptr);
    loop.Update(0.1f);
    EXPECT_EQ(Started().size(), 1u);
    EXPECT_TRUE(loop.IsBusy());
    loop.Update(0.1f); // the unknown verb completes at once and does nothing
    EXPECT_EQ(Started().size(), 2u);
    loop.Update(0.1f);
    EXPECT_EQ(Started().size(), 3u);
    EXPECT_FALSE(loop.IsBusy());
}

struct WaitCase {
    const char* line;
    bool click;            // a click right after the wait starts
    int updatesToComplete; // updates of 0.1 s after the one that starts it; -1 never
};

TEST_F(EventLoopTest, WaitRunsTheInterpretersTimer) {
    const WaitCase cases[] = {
        {"wait 0.25", false, 3},     {"wait 0.25", true, 3},    {"wait 0.25 click", true, 1},
        {"wait 0", false, 0},        {"wait -1", false, 0},     {"wait", false, 0},
        {"wait 0 click", false, -1}, {"wait 0 click", true, 1}, {"wait -2 CLICK", true, 1},
    };
    for (const WaitCase& test : cases) {
        CEventLoop loop;
        loop.RunScript(test.line, nullptr);
        loop.Update(0.1f);
        if (test.click)
            loop.OnMouseDown(10, 10);
        int updates = 0;
        while (loop.IsBusy() && updates < 50) {
            loop.Update(0.1f);
            ++updates;
        }
        EXPECT_EQ(loop.IsBusy() ? -1 : updates, test.updatesToComplete)
            << test.line << " click " << test.click;
    }
}

TEST_F(EventLoopTest, TheThisObjectIsSharedByTheQueueAndClearedWhenItEnds) {
    CEventLoop loop;
    loop.RunScript("waitfor movieobj", FakeObject(0));
    loop.RunScript("say more", nullptr); // keeps it
    EXPECT_EQ(loop.GetThisObject(), FakeObject(0));
    loop.RunScript("say again", FakeObject(1)); // replaces it for every waiting command
    EXPECT_EQ(loop.GetThisObject(), FakeObject(1));

    loop.Update(0.1f);
    loop.EventDone("waitfor", nullptr);
    Drain(loop);
    EXPECT_EQ(loop.GetThisObject(), nullptr);

    // A completed "scene" forgets the object although more commands follow: here the scene cannot
    // open, so the command completes in its own dispatch.
    CSceneManager scenes;
    loop.RunScript("scene open room_none, say x", FakeObject(2));
    loop.Update(0.1f);
    EXPECT_FALSE(loop.IsCurrentCommand("scene"));
    EXPECT_EQ(loop.GetThisObject(), nullptr);
    EXPECT_TRUE(loop.IsBusy());
}

TEST_F(EventLoopTest, ClearingDropsEverythingWithoutReporting) {
    CEventLoop loop;
    loop.RunScript("wait 5, say x", FakeObject(0));
    loop.Update(0.1f);
    loop.ClearEvents();
    EXPECT_FALSE(loop.IsBusy());
    EXPECT_EQ(loop.GetTimer(), 0.0f);
    EXPECT_EQ(loop.GetThisObject(), nullptr);
    loop.Update(10.0f);
    EXPECT_EQ(Started(), std::vector<std::string>{"wait 5"});
}

TEST_F(EventLoopTest, OnlyTheFirstInterpreterBecomesTheMainOne) {
    ASSERT_EQ(g_pEventLoop, nullptr);
    {
        CEventLoop main;
        CEventLoop privateLoop;
        EXPECT_EQ(g_pEventLoop, &main);
    }
    EXPECT_EQ(g_pEventLoop, nullptr);
}

} // namespace

namespace {

// The node data holds named events from an events table in the packs.
class EventExpansionTest : public EventLoopTest {
protected:
    void SetUp() override {
        m_folder.AddPack("text.pak",
                         PackWriter().Add("text\\events.txt", "events\tscript\n"
                                                              "intro\tsay 2, say 3\n"
                                                              "guarded\t(0), say hidden, (1), say shown\n"
                                                              "nested\tsay n, event intro\n"
                                                              "self\tsay x, event self\n"));
        m_cache.LoadPacks();
        m_nodes.LoadTable("text\\events.txt");
    }

    TestGameFolder m_folder;
    CFileCache m_cache;
    CNodeInfo m_nodes;
};

TEST_F(EventExpansionTest, NamedEventsAreQueuedInPlaceOfTheirCommand) {
    const LineCase cases[] = {
        {"say 1, event intro, say 4", {"say 1", "say 2", "say 3", "say 4"}},
        {"EVENT nested", {"say n", "say 2", "say 3"}},
        // The event's guards are its own: the line goes on with its own guard.
        {"(1), event guarded, say after", {"say shown", "say after"}},
        {"(0), event intro, say z", {}},
        {"event nosuch, say a", {"say a"}},
        {"event, say a", {"say a"}},
    };
    for (const LineCase& test : cases) {
        CEventLoop loop;
        log.Clear();
        loop.RunScript(test.line, nullptr);
        Drain(loop);
        EXPECT_EQ(Started(), test.queued) << test.line;
    }
}

TEST_F(EventExpansionTest, AnEventThatExpandsItselfStopsAtTheDepthLimit) {
    CEventLoop loop;
    loop.RunScript("event self, say done", FakeObject(0));
    Drain(loop);
    ASSERT_EQ(Started().size(), size_t(CEventLoop::kMaxEventDepth) + 1);
    EXPECT_EQ(Started().back(), "say done");
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "event self nested too deep, not expanded"), 1);
}

// Profiles are saved into a temporary save folder.
class ProfileSaveTest : public EventLoopTest {
protected:
    void SetUp() override {
        setenv("XDG_DATA_HOME", m_home.Str().c_str(), 1);
        std::strcpy(m_state.GetCurrentProfile().name, "Ann");
    }
    bool ProfileSaved() const {
        return std::filesystem::exists(CState::GetProfilePath(m_state.m_options.currentProfile));
    }

    TempDir m_home;
    CState m_state;
};

TEST_F(ProfileSaveTest, OnlyTheMainQueueRunningDrySavesTheProfile) {
    CEventLoop main;
    CEventLoop privateLoop;
    privateLoop.RunScript("say 1", nullptr);
    Drain(privateLoop);
    EXPECT_FALSE(ProfileSaved());

    main.RunScript("waitfor movieobj, say 1", nullptr);
    main.Update(0.1f);
    main.EventDone("waitfor", nullptr);
    EXPECT_FALSE(ProfileSaved()); // never in the middle of a script
    main.ClearEvents();
    EXPECT_FALSE(ProfileSaved()); // nor when it is cleared

    main.RunScript("say 1", nullptr);
    Drain(main);
    EXPECT_TRUE(ProfileSaved());
}

} // namespace
