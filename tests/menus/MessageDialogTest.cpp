#include "support/SceneManagerWorld.h"

#include "support/ObjectWriter.h"

#include "ui/UiOk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kEnter = 13;

// A room of node 3, the message dialog to open over it, a second room and the node's map.
class MessageDialogTest : public ::testing::Test {
protected:
    MessageDialogTest() {
        CScene::RegisterPuzzle("ui_ok", [] { return static_cast<CPuzzle*>(new CUiOk()); });
        ObjectRecord back;
        back.name = "message_back";
        back.left = 400, back.top = 300, back.right = 900, back.bottom = 400, back.z = 100;
        world.AddScene("ui_ok",
                       SceneWriter().Show(0).Puzz("ui_ok").Object(ObjectWriter::Sprite(back)).Done().Bytes());
        world.AddScene("room_hall",
                       SceneWriter().Scen(SceneManagerWorld::ScenePath("room_hall")).Done().Bytes());
        world.AddScene("room_yard",
                       SceneWriter().Scen(SceneManagerWorld::ScenePath("room_yard")).Done().Bytes());
        world.AddScene("map_node3",
                       SceneWriter().Scen(SceneManagerWorld::ScenePath("map_node3")).Done().Bytes());
        world.Mount();
        world.state.SetNode(3);
        world.Open("room_hall");
    }

    ~MessageDialogTest() override { CScene::RegisterPuzzle("ui_ok", nullptr); }

    CUiOk* OpenMessage(const char* key) {
        CScene* opened = world.Open("ui_ok", key);
        return opened ? dynamic_cast<CUiOk*>(opened->GetPuzzle()) : nullptr;
    }

    // The scripts run out, and the frames after them, in which closed scenes go.
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            world.Drain();
            world.scenes->Update(0.1f);
        }
    }

    SceneManagerWorld world;
};

// The "nothingleft" message sends the player to the node's map once they close it, and only then.
TEST_F(MessageDialogTest, ClosingNothingLeftGoesToTheMapOfTheNode) {
    CUiOk* message = OpenMessage("nothingleft");
    ASSERT_NE(message, nullptr);
    world.ClearRan();
    message->OnChar(kEnter);
    Settle();
    EXPECT_EQ(world.Ran(), (std::vector<std::string>{"scene close", "scene change map_node3"}));
}

// Another message closes without going anywhere.
TEST_F(MessageDialogTest, ClosingAnotherMessageStaysInTheRoom) {
    CUiOk* message = OpenMessage("taken");
    ASSERT_NE(message, nullptr);
    world.ClearRan();
    message->OnChar(kEnter);
    Settle();
    EXPECT_EQ(world.Ran(), std::vector<std::string>{"scene close"});
}

// A script that changes the scene while the message is open takes the message down with the rest: the
// player goes where the script says, not to the map.
TEST_F(MessageDialogTest, AMessageTakenDownWithTheScenesChangesNothing) {
    ASSERT_NE(OpenMessage("nothingleft"), nullptr);
    world.ClearRan();
    world.loop.RunScript("scene change room_yard", nullptr);
    Settle();
    EXPECT_EQ(world.Ran(), std::vector<std::string>{"scene change room_yard"});
    ASSERT_NE(g_pCurrentScene, nullptr);
    EXPECT_NE(std::string(g_pCurrentScene->GetPath()).find("room_yard"), std::string::npos);
    world.scenes.reset(); // the game ends with the message gone: nothing more is queued
    EXPECT_FALSE(world.loop.IsBusy());
}

} // namespace
