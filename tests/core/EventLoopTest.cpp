#include "core/EventLoop.h"
#include "core/DebugLog.h"
#include "core/EngineHooks.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "core/VerbTable.h"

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

// Joins a record's non-empty words with blanks, so a started command reads like the script that queued it.
std::string Describe(const CommandRecord& command) {
    std::string text = command.verb;
    for (const char* word : {command.param1, command.param2, command.param3, command.param4, command.param5,
                             command.param6, command.param7, command.param8}) {
        if (*word) {
            text += ' ';
            text += word;
        }
    }
    return text;
}

CObj* FakeObject(int n) {
    static char storage[4];
    return reinterpret_cast<CObj*>(&storage[n]);
}

// An interpreter with recording verbs: "say" completes at once; "fade", "move", "scene", "movie", "conv",
// "tutorial" and "waitfor" hand the interpreter to a target that reports only when the test says so.
class EventLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* verb : {"say", "event"})
            SetVerbHandler(verb, [this](CEventLoop& loop, const CommandRecord& command) {
                started.push_back(Describe(command));
                loop.EventDone(command.verb, nullptr);
            });
        for (const char* verb : {"fade", "move", "scene", "movie", "conv", "tutorial", "waitfor"})
            SetVerbHandler(verb, [this](CEventLoop&, const CommandRecord& command) {
                started.push_back(Describe(command));
            });
    }
    void TearDown() override {
        ResetVerbTable();
        g_Hooks = EngineHooks();
        SetDebugLogSink(nullptr);
    }

    // Runs updates until the interpreter is idle or waits for a target.
    void Drain(CEventLoop& loop) {
        for (int frame = 0; frame < 200 && loop.IsBusy(); ++frame)
            loop.Update(0.1f);
    }

    std::vector<std::string> started;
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
        started.clear();
        loop.RunScript(test.line, nullptr);
        Drain(loop);
        EXPECT_EQ(started, test.queued) << test.line;
    }
}

TEST_F(EventLoopTest, OverlongInputIsCutToItsFields) {
    CEventLoop loop;
    std::string longWord(300, 'w');
    loop.RunScript(("say " + longWord + " " + longWord).c_str(), nullptr);
    loop.QueueCommand(std::string(100, 'v').c_str(), longWord.c_str());
    SetVerbHandler(std::string(63, 'v').c_str(), [this](CEventLoop& loop, const CommandRecord& command) {
        started.push_back(Describe(command));
        loop.EventDone(command.verb, nullptr);
    });
    Drain(loop);
    // The script item is cut to 255 characters before it is split; the queued words to 255 and 63.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], "say " + std::string(251, 'w'));
    EXPECT_EQ(started[1], std::string(63, 'v') + " " + std::string(255, 'w'));

    // A guard longer than its buffer cannot be read as written and counts as false; the next guard
    // is read as usual.
    started.clear();
    loop.RunScript(("(1" + std::string(400, ' ') + "), say x, (1), say y").c_str(), nullptr);
    Drain(loop);
    EXPECT_EQ(started, std::vector<std::string>{"say y"});

    // A line past 1023 characters is cut; the commands that fit still run.
    started.clear();
    std::string line = "say first";
    while (line.size() < 1100)
        line += ", say more";
    loop.RunScript(line.c_str(), nullptr);
    Drain(loop);
    // 9 characters of "say first" and 101 whole ", say more" fit; the cut item " sa" is an unknown verb.
    EXPECT_EQ(started.front(), "say first");
    EXPECT_EQ(started.size(), 102u);
}

TEST_F(EventLoopTest, CompletionWithTheWrongVerbOrArgumentChangesNothing) {
    CEventLoop loop;
    loop.RunScript("move door 10 20, say next", nullptr);
    loop.Update(0.1f);
    ASSERT_TRUE(loop.IsCurrentCommand("move", "door"));

    loop.EventDone("fade", nullptr);
    loop.EventDone("move", "window");
    loop.Update(0.1f);
    EXPECT_TRUE(loop.IsCurrentCommand("MOVE", "Door", "10"));
    EXPECT_FALSE(loop.IsCurrentCommand("move", "door", "20"));

    loop.EventDone("Move", "DOOR");
    EXPECT_FALSE(loop.IsCurrentCommand("move"));
    loop.Update(0.1f);
    EXPECT_EQ(started.back(), "say next");
}

TEST_F(EventLoopTest, FadesAndWaitsChainWithinTheCompletingCall) {
    CEventLoop loop;
    loop.RunScript("fade out, fade in, waitfor movieobj, say after", nullptr);
    loop.Update(0.1f);
    EXPECT_EQ(started, std::vector<std::string>{"fade out"});

    loop.EventDone("fade", nullptr);
    EXPECT_EQ(started.back(), "fade in");
    EXPECT_TRUE(loop.IsCurrentCommand("fade", "in"));
    loop.EventDone("fade", nullptr);
    EXPECT_EQ(started.back(), "waitfor movieobj");
    loop.EventDone("waitfor", "movieobj");
    // Any other verb waits for the next frame.
    EXPECT_EQ(started.back(), "waitfor movieobj");
    loop.Update(0.1f);
    EXPECT_EQ(started.back(), "say after");
}

TEST_F(EventLoopTest, InstantCommandsTakeOneUpdateEach) {
    CEventLoop loop;
    loop.RunScript("say 1, nosuchverb, say 2", nullptr);
    loop.Update(0.1f);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(loop.IsBusy());
    loop.Update(0.1f); // the unknown verb completes at once and does nothing
    EXPECT_EQ(started.size(), 1u);
    loop.Update(0.1f);
    EXPECT_EQ(started.size(), 2u);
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

TEST_F(EventLoopTest, ACommandMayClearItsOwnQueueDuringDispatch) {
    CEventLoop loop;
    // Like a dialog's "action player": the command replaces the interpreter's script and then reports.
    SetVerbHandler("action", [this](CEventLoop& loop, const CommandRecord& command) {
        loop.ClearEvents();
        loop.RunScript("say replaced", nullptr);
        started.push_back(Describe(command));
        loop.EventDone(command.verb, command.param1);
    });
    loop.RunScript("action player Ann Lee, say dropped", nullptr);
    loop.Update(0.1f);
    EXPECT_EQ(started, std::vector<std::string>{"action player Ann Lee"});
    EXPECT_TRUE(loop.IsBusy());
    Drain(loop);
    EXPECT_EQ(started, (std::vector<std::string>{"action player Ann Lee", "say replaced"}));

    // A late report with nothing running is ignored.
    loop.EventDone("say", nullptr);
    EXPECT_FALSE(loop.IsBusy());
}

TEST_F(EventLoopTest, TheThisObjectIsSharedByTheQueueAndClearedWhenItEnds) {
    CEventLoop loop;
    loop.RunScript("move this", FakeObject(0));
    loop.RunScript("say more", nullptr); // keeps it
    EXPECT_EQ(loop.GetThisObject(), FakeObject(0));
    loop.RunScript("say again", FakeObject(1)); // replaces it for every waiting command
    EXPECT_EQ(loop.GetThisObject(), FakeObject(1));

    loop.Update(0.1f);
    loop.EventDone("move", nullptr);
    Drain(loop);
    EXPECT_EQ(loop.GetThisObject(), nullptr);

    // A completed "scene" forgets the object although more commands follow.
    loop.RunScript("scene open a, say x", FakeObject(2));
    loop.Update(0.1f);
    loop.EventDone("scene", nullptr);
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
    EXPECT_TRUE(started.empty());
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

TEST_F(EventLoopTest, MovieSkipsByKeyOrSkipButton) {
    int restarts = 0;
    bool onButton = false;
    g_Hooks.restartMusic = [&] { ++restarts; };
    g_Hooks.movieSkipButtonHit = [&](float, float) { return onButton; };

    CEventLoop loop;
    loop.RunScript("movie intro noskip", nullptr);
    loop.Update(0.1f);
    loop.OnChar('a');
    loop.OnMouseDown(5, 5); // not on the button
    EXPECT_EQ(loop.GetTimer(), 0.0f);
    loop.OnChar(27);
    EXPECT_FLOAT_EQ(loop.GetTimer(), 0.25f);
    loop.OnChar(' '); // a running skip is not restarted
    EXPECT_FLOAT_EQ(loop.GetTimer(), 0.25f);
    EXPECT_EQ(restarts, 1);
    loop.Update(0.3f);
    EXPECT_FALSE(loop.IsBusy());

    loop.RunScript("movie outro, say next", nullptr);
    loop.Update(0.1f);
    onButton = true;
    loop.OnMouseDown(5, 5);
    EXPECT_FLOAT_EQ(loop.GetTimer(), 0.25f);
    EXPECT_EQ(restarts, 2);
    // The movie also reports its own end before the skip runs out: the timer must not complete
    // the command after it.
    SetVerbHandler(
        "say", [this](CEventLoop&, const CommandRecord& command) { started.push_back(Describe(command)); });
    loop.EventDone("movie", nullptr);
    loop.Update(0.1f);
    loop.Update(0.3f);
    EXPECT_TRUE(loop.IsCurrentCommand("say", "next"));
}

TEST_F(EventLoopTest, ClicksGoToTheDialogueTutorialAndInventoryWhileBusy) {
    std::vector<std::string> clicks;
    g_Hooks.dialogueClick = [&](short x, short y) { clicks.push_back("dialogue " + std::to_string(x + y)); };
    g_Hooks.tutorialClick = [&](short, short) { clicks.push_back("tutorial"); };
    g_Hooks.inventoryClick = [&](short, short) { clicks.push_back("inventory"); };

    CEventLoop loop;
    loop.OnMouseDown(1, 2); // idle: nobody is told
    EXPECT_TRUE(clicks.empty());
    loop.RunScript("conv hello", nullptr);
    loop.Update(0.1f);
    loop.OnMouseDown(1, 2);
    EXPECT_EQ(clicks, (std::vector<std::string>{"dialogue 3", "tutorial", "inventory"}));

    // The dialogue box may end the conversation inside its click; the interpreter copes.
    g_Hooks.dialogueClick = [&](short, short) { loop.EventDone("conv", nullptr); };
    loop.RunScript("wait 1 click", nullptr);
    loop.OnMouseDown(1, 2);
    EXPECT_TRUE(loop.IsBusy());
    EXPECT_FALSE(loop.IsCurrentCommand("conv"));
    EXPECT_EQ(loop.GetTimer(), 0.0f);
}

TEST_F(EventLoopTest, WaitingForThePlayer) {
    bool tipLetsInputPass = true;
    bool dialogueInTextMode = true;
    g_Hooks.tutorialAllowsInput = [&] { return tipLetsInputPass; };
    g_Hooks.dialogueWaitsInTextMode = [&] { return dialogueInTextMode; };

    CEventLoop loop;
    EXPECT_FALSE(loop.IsWaitingForUser());
    loop.RunScript("tutorial intro", nullptr);
    loop.Update(0.1f);
    EXPECT_TRUE(loop.IsWaitingForUser());
    tipLetsInputPass = false;
    EXPECT_FALSE(loop.IsWaitingForUser());
    loop.EventDone("tutorial", nullptr);

    loop.RunScript("conv hello", nullptr);
    loop.Update(0.1f);
    EXPECT_TRUE(loop.IsWaitingForUser());
    dialogueInTextMode = false;
    EXPECT_FALSE(loop.IsWaitingForUser());
    dialogueInTextMode = true;
    loop.RunScript("say later", nullptr); // a conversation with more to follow does not wait
    EXPECT_FALSE(loop.IsWaitingForUser());
}

} // namespace

namespace {

// The node data holds named events from an events table in the packs.
class EventExpansionTest : public EventLoopTest {
protected:
    void SetUp() override {
        EventLoopTest::SetUp();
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
        started.clear();
        loop.RunScript(test.line, nullptr);
        Drain(loop);
        EXPECT_EQ(started, test.queued) << test.line;
    }
}

TEST_F(EventExpansionTest, AnEventThatExpandsItselfStopsAtTheDepthLimit) {
    std::vector<std::string> log;
    SetDebugLogSink([&](const std::string& line) { log.push_back(line); });
    CEventLoop loop;
    loop.RunScript("event self, say done", FakeObject(0));
    Drain(loop);
    ASSERT_EQ(started.size(), size_t(CEventLoop::kMaxEventDepth) + 1);
    EXPECT_EQ(started.back(), "say done");
    EXPECT_EQ(std::count(log.begin(), log.end(), "event self nested too deep, not expanded"), 1);
}

// Profiles are saved into a temporary save folder.
class ProfileSaveTest : public EventLoopTest {
protected:
    void SetUp() override {
        EventLoopTest::SetUp();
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

    main.RunScript("fade out, say 1", nullptr);
    main.Update(0.1f);
    main.EventDone("fade", nullptr);
    EXPECT_FALSE(ProfileSaved()); // never in the middle of a script
    main.ClearEvents();
    EXPECT_FALSE(ProfileSaved()); // nor when it is cleared

    main.RunScript("say 1", nullptr);
    Drain(main);
    EXPECT_TRUE(ProfileSaved());
}

} // namespace
