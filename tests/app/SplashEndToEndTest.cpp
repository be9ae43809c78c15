#include "ui/Interface.h"

#include "support/GameLooks.h"
#include "support/SampleGame.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// On the sample game without a profile, a player impatient at the splash presses key after key: the first
// moves on to the main menu, the others fall on a splash that is already leaving. The menu asks for the
// first player's name once.
TEST(SplashEndToEnd, KeysWhileTheSplashLeavesOpenTheFirstNameFormOnce) {
    SampleGame game;
    int keys = 0, settled = 0;
    std::vector<std::string> stack;
    EXPECT_EQ(game.Run([&](SteppedWindow& w) {
        if (InScene("menu_splash")) {
            if (Ready("menu_splash") && g_pInterface->IsNotFading())
                keys = std::max(keys, 1);
            if (keys > 0 && w.Frames() % 5 == 0) {
                w.Push(sys::Event{sys::EventType::Char, 0, 0, ' '});
                ++keys;
            }
            return false;
        }
        if (!Ready("ui_name"))
            return false;
        // A second form would open within these two seconds.
        if (++settled < 120)
            return false;
        stack = OpenSceneNames();
        return true;
    }),
              0);

    EXPECT_GT(keys, 2) << "keys pressed while the splash was leaving";
    EXPECT_EQ(stack, (std::vector<std::string>{"menu_main", "ui_name"}));
}
