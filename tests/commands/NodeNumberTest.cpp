#include "core/EventLoop.h"
#include "core/ProfileRecord.h"

#include "support/GameLooks.h"
#include "support/InterpreterLog.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <string>

// A saved player in node 3 enters a room whose entry script names a node the profile cannot hold. The
// command is refused with a log line: the profile saved after the script still loads, in node 3 with its
// progress, instead of being set aside as damaged at the next start.
TEST(NodeNumber, AScriptCannotPutTheProfileInANodeItCannotHold) {
    for (const char* script : {"node set 100", "node 100", "node set 256", "node set -1", "node -2"}) {
        SCOPED_TRACE(script);
        TestGame game("room_hall");
        game.AddScene("room_hall",
                      SceneWriter().Scen(ScenePathOf("room_hall")).Evnt({{"1", script}}).Done().Bytes());
        ProfileRecord& player = game.AddPlayer("Ann");
        player.node = 3;
        player.tags[0] = 7;
        InterpreterLog log;

        bool entered = false;
        int idleFrames = 0;
        game.Run([&](SteppedWindow&) {
            entered = entered || log.Has("SpawnNextEvent: " + std::string(script).substr(0, 4));
            idleFrames = entered && Ready("room_hall") && !g_pEventLoop->IsBusy() ? idleFrames + 1 : 0;
            return idleFrames > 5;
        });
        ASSERT_TRUE(entered) << "the room's script never ran";
        EXPECT_TRUE(log.Has(std::string(script) + ": refused")) << "no log line tells of the refusal";

        const ProfileRecord saved = game.SavedProfile();
        EXPECT_STREQ(saved.name, "Ann") << "the saved profile did not load";
        EXPECT_EQ(saved.node, 3);
        EXPECT_EQ(saved.tags[0], 7) << "the refused command reset the progress";
    }
}
