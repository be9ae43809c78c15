/*
 * Unit tests for the splash, main menu and credits scenes, each run on a OneSceneWorld without the
 * full game loop. Each test calls a menu's Init, Update, OnChar, OnClick, OnCommand or Render
 * directly. It then checks what resulted: the interpreter commands started, read through
 * TakeCommands, the texts queued in the scene, the draws recorded on the device, or the files left
 * in the save folder. The fixtures build their world in their constructors, and a test that needs
 * a different text table starts a world of its own.
 */
#include "OneSceneWorld.h"

#include "core/ProfileRecord.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/SceneManager.h"
#include "ui/MenuCredits.h"
#include "ui/MenuMain.h"
#include "ui/MenuSplash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using Strings = std::vector<std::string>;

// ---- Splash ----------------------------------------------------------------------------------------

class SplashTest : public ::testing::Test {
protected:
    // The logo sprite starts at 40,50 so the test can see Init move it to the origin. The two
    // loose logos exist both as files in the world's folder and as screen-sized fake textures.
    SplashTest() {
        world.Start();
        textures.Add("scenes\\menu\\logo1.png", 300, 200);
        logo = static_cast<CObjSprite*>(world.scene.GetObjects()->CreateObject(ObjTag::Sprite));
        logo->Load("scenes\\menu\\logo1.png");
        logo->m_vPos = Vec3{40, 50, 10};
        for (const char* name : {"logo2.jpg", "logo3.jpg"}) {
            world.folder.WriteFile(name, "jpeg");
            textures.Add(name, 1366, 768);
        }
        // The splash works on the current-scene global, and the destructor clears it so no later
        // test reaches a scene that is gone.
        g_pCurrentScene = &world.scene;
    }
    ~SplashTest() override { g_pCurrentScene = nullptr; }

    OneSceneWorld world;
    FakeTextures& textures = world.textures;
    CObjSprite* logo = nullptr;
};

TEST_F(SplashTest, ShowsTheLooseLogosInNumberOrderThenTheMainMenu) {
    CMenuSplash splash;
    splash.Init("menu_splash", &world.scene);
    // Init puts the logo at 0,0 whatever its position in the scene.
    EXPECT_EQ(logo->m_vPos.x, 0);
    EXPECT_EQ(logo->m_vPos.y, 0);

    // Four seconds are not yet enough: the change comes only once the next half second brings the
    // total to 4.5.
    splash.Update(4.0f);
    EXPECT_TRUE(world.TakeCommands().empty());
    splash.Update(0.5f);
    EXPECT_EQ(world.TakeCommands(), (Strings{"fade out", "action splash", "wait .1", "fade in"}));
    // The "splash" command from the queued action swaps in the next loose logo, 1366 wide, and
    // releases the previous texture, whose count falls to 0.
    splash.OnCommand("splash", "");
    EXPECT_STREQ(logo->GetName(), "logo2.jpg");
    EXPECT_EQ(logo->m_nWidth, 1366);
    EXPECT_EQ(textures.RefCount("scenes\\menu\\logo1.png"), 0);

    splash.Update(4.5f);
    EXPECT_EQ(world.TakeCommands(), (Strings{"fade out", "action splash", "wait .1", "fade in"}));
    splash.OnCommand("splash", "");
    EXPECT_STREQ(logo->GetName(), "logo3.jpg");
    EXPECT_EQ(textures.RefCount("logo2.jpg"), 0);

    splash.Update(4.5f);
    // After the last loose logo, number 4, the splash moves to the main menu and asks it to check
    // the profiles.
    EXPECT_EQ(world.TakeCommands(), (Strings{"scene change menu_main", "action profiles"}));
    EXPECT_EQ(splash.GetLogoNumber(), 4);
}

TEST_F(SplashTest, AClickOrKeySkipsOnlyOnceTheFadeIsDone) {
    CMenuSplash splash;
    splash.Init("menu_splash", &world.scene);
    // While fade mode is 2, the click and the key are both ignored and nothing is queued; with 0,
    // a click starts the change at once.
    world.ui->m_nFadeMode = 2;
    splash.OnClick(10, 10);
    splash.OnChar('a');
    splash.Update(0.1f);
    EXPECT_TRUE(world.TakeCommands().empty());

    world.ui->m_nFadeMode = 0;
    splash.OnClick(10, 10);
    splash.Update(0.0f);
    EXPECT_EQ(world.TakeCommands(), (Strings{"fade out", "action splash", "wait .1", "fade in"}));
    // The change is on its way: a key now would skip the next logo before it is seen.
    splash.OnChar(' ');
    // Even five seconds queue no second change while the first still waits for its "splash"
    // command.
    splash.Update(5.0f);
    EXPECT_TRUE(world.TakeCommands().empty());
    EXPECT_EQ(splash.GetLogoNumber(), 2);
    splash.OnCommand("splash", ""); // the second logo is up
    // Once the command has arrived, a key skips straight on to logo 3.
    splash.OnChar(' ');
    splash.Update(0.0f);
    EXPECT_EQ(splash.GetLogoNumber(), 3);
}

// Once the main menu is on its way, neither keys nor time queue a second change.
TEST_F(SplashTest, NothingMoreHappensOnceTheMenuIsOnItsWay) {
    std::filesystem::remove(world.folder.Path() / "logo2.jpg"); // the first logo is the last
    CMenuSplash splash;
    splash.Init("menu_splash", &world.scene);
    splash.OnChar(' ');
    splash.Update(0.0f);
    // With logo1 the only logo, a key before any time has passed goes straight to the main menu.
    EXPECT_EQ(world.TakeCommands(), (Strings{"scene change menu_main", "action profiles"}));
    EXPECT_TRUE(splash.IsChangeQueued());
    splash.OnChar(' ');
    splash.OnClick(10, 10);
    splash.Update(10.0f);
    EXPECT_TRUE(world.TakeCommands().empty());
}

// ---- Main menu: the profile check ------------------------------------------------------------------

class MainMenuTest : public ::testing::Test {
protected:
    MainMenuTest() {
        // The interface reads this welcome line at Start, so it is added before; its %s takes the
        // player's name.
        world.AddText("interface", "key\ttext\nwelcome\tWelcome back, %s!\n");
        world.Start();
    }

    void WriteProfile(int slot, const char* name) {
        world.state.m_options.currentProfile = uint8_t(slot);
        // NewGame gives the slot a fresh profile, and the name is the only field set.
        world.state.NewGame();
        std::strcpy(world.state.GetCurrentProfile().name, name);
        world.state.SaveProfile();
        // Clearing the profile in memory after saving makes later checks depend on what the menu
        // reads back from the files.
        world.state.GetCurrentProfile().Clear();
    }
    void WriteBadProfile(int slot) {
        std::filesystem::create_directories(CState::GetSaveFolder());
        // Bytes that are not a profile record, so the menu finds a file in that slot it cannot
        // read.
        std::ofstream(CState::GetProfilePath(slot), std::ios::binary) << "not a profile";
    }
    // The name in each slot's file, "" for no file.
    Strings SlotFiles() {
        Strings names;
        for (int k = 0; k < kProfileCount; ++k) {
            ProfileRecord profile;
            // A slot counts as empty when its file is missing or not of the record's size.
            names.push_back(OneSceneWorld::ReadProfileFile(k, profile) ? profile.name : "");
        }
        return names;
    }
    bool OptionsSaved() { return std::filesystem::exists(CState::GetOptionsPath()); }
    // Runs the menu's profile check as the splash's "action profiles" would, returning only the
    // commands it started.
    Strings RunProfiles() {
        CMenuMain menu;
        menu.Init("menu_main", &world.scene);
        menu.OnCommand("profiles", "");
        return world.TakeCommands();
    }

    OneSceneWorld world;
};

TEST_F(MainMenuTest, MovesProfilesDownIntoTheGapsAndFollowsTheCurrentOne) {
    WriteProfile(1, "Ann");
    WriteProfile(3, "Bob");
    world.state.m_options.currentProfile = 3;
    // Ann in slot 1 and Bob in slot 3 move down to 0 and 1, and the current slot follows Bob from
    // 3 to 1 with no dialog.
    EXPECT_TRUE(RunProfiles().empty());
    EXPECT_EQ(SlotFiles(), (Strings{"Ann", "Bob", "", "", ""}));
    EXPECT_EQ(world.state.m_options.currentProfile, 1);
    EXPECT_STREQ(world.state.GetCurrentProfile().name, "Bob");
    EXPECT_TRUE(OptionsSaved());
}

// The bad profile is set aside under its name with ".damaged" added, not deleted, and reported.
TEST_F(MainMenuTest, SetsABadProfileAsideAndReportsIt) {
    WriteProfile(0, "Ann");
    WriteProfile(1, "Bob");
    WriteBadProfile(2);
    WriteProfile(3, "Cy");
    world.state.m_options.currentProfile = 0;
    // Cy moves down into slot 2 once the bad file is set aside; the report names the slot, and
    // with the current slot unchanged no options file is written.
    EXPECT_EQ(RunProfiles(), Strings{"scene open ui_ok corrupt2"});
    EXPECT_TRUE(std::filesystem::is_regular_file(CState::GetProfilePath(2) + ".damaged"));
    EXPECT_EQ(SlotFiles(), (Strings{"Ann", "Bob", "Cy", "", ""}));
    EXPECT_EQ(world.state.m_options.currentProfile, 0);
    EXPECT_FALSE(OptionsSaved());
}

TEST_F(MainMenuTest, WithoutProfilesAsksForTheFirstName) {
    // Current slot 2 with no files at all is reset to 0 and saved before the first name is asked.
    world.state.m_options.currentProfile = 2;
    EXPECT_EQ(RunProfiles(), Strings{"scene open ui_name first"});
    EXPECT_EQ(world.state.m_options.currentProfile, 0);
    EXPECT_TRUE(OptionsSaved());
}

TEST_F(MainMenuTest, ACurrentSlotLeftEmptyTakesTheFirstProfile) {
    WriteProfile(0, "Ann");
    WriteProfile(1, "Bob");
    // Slot 4 has no file, so the first filled slot, 0, becomes current.
    world.state.m_options.currentProfile = 4;
    EXPECT_TRUE(RunProfiles().empty());
    EXPECT_EQ(world.state.m_options.currentProfile, 0);
    EXPECT_STREQ(world.state.GetCurrentProfile().name, "Ann");
}

// The messages open above the name dialog, so they come up first and the name is asked once they are read.
TEST_F(MainMenuTest, WithoutSoundTheMessageOpensAboveTheNameDialogEachTime) {
    WriteBadProfile(0);
    CAudioManager* audio = g_pAudioManager;
    // The audio manager is nulled only for the check and put back before any assertion runs.
    g_pAudioManager = nullptr;
    const Strings commands = RunProfiles();
    g_pAudioManager = audio;
    EXPECT_EQ(commands,
              (Strings{"scene open ui_name first", "scene open ui_ok nosound", "scene open ui_ok corrupt2"}));
}

TEST_F(MainMenuTest, GreetsTheCurrentPlayerInTheProfileBox) {
    CMenuMain menu;
    menu.Init("menu_main", &world.scene);
    // With no player name nothing is drawn.
    menu.Render();
    EXPECT_TRUE(world.SceneTexts().empty());

    std::strcpy(world.state.GetCurrentProfile().name, "Ann");
    menu.Render();
    // Without a profile box the greeting sits at 0,735 in font 2.
    EXPECT_EQ(world.SceneTexts(), Strings{"2:Welcome back, Ann!@0,735"});

    world.scene.GetTextManager().Clear();
    // A hot spot labelled "profile_object" moves the greeting to its rectangle's top left,
    // 100,200.
    world.AddBox("box", "profile_object", RECT{100, 200, 500, 240});
    CMenuMain boxed;
    boxed.Init("menu_main", &world.scene);
    boxed.Render();
    EXPECT_EQ(world.SceneTexts(), Strings{"2:Welcome back, Ann!@100,200"});
}

// A greeting from the text table is not a printf format: only its first "%s" takes the name. A table
// without a greeting leaves the box empty rather than showing the lookup's placeholder.
TEST_F(MainMenuTest, TheGreetingIsShownAsWrittenOrNotAtAll) {
    struct Case {
        const char* table;
        Strings texts;
    };
    // In the first table "%d" stays, "%%" shows as one "%", the first "%s" takes Ann, and the
    // second "%s" and "%n" are kept as text.
    const Case cases[] = {
        {"key\ttext\nwelcome\t%d%% %s %s %n\n", {"2:%d% Ann %s %n@0,735"}},
        {"key\ttext\ntitle\tThe Game\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Each case needs its own world, since the interface reads the table at Start.
        OneSceneWorld other;
        other.AddText("interface", c.table);
        other.Start();
        std::strcpy(other.state.GetCurrentProfile().name, "Ann");
        CMenuMain menu;
        menu.Init("menu_main", &other.scene);
        menu.Render();
        EXPECT_EQ(other.SceneTexts(), c.texts);
    }
}

// ---- Credits ---------------------------------------------------------------------------------------

class CreditsTest : public ::testing::Test {
protected:
    CreditsTest() {
        world.textures.Add("scenes\\credits\\crest.png", 100, 50);
        // A blank line ends a block, and a quoted line has its doubled quotes read as one. The "-"
        // line gives no entry of its own, while the image path and "<br>" each do.
        world.AddText("credits",
                      "Producers\nAnn Lee\n\"Bob \"\"B\"\" Ray\"\n\nThanks\n-\nscenes\\credits\\crest.png\n"
                      "<br>\nThe End\n");
        world.Start();
    }
    OneSceneWorld world;
};

TEST_F(CreditsTest, ReadsBlocksIntoStyles) {
    CMenuCredits credits;
    Strings texts;
    std::vector<int> styles;
    for (const CreditsEntry* entry : credits.Entries()) {
        texts.push_back(entry->text);
        styles.push_back(entry->style);
    }
    EXPECT_EQ(texts, (Strings{"Producers", "Ann Lee", "Bob \"B\" Ray", "Thanks", "scenes\\credits\\crest.png",
                              "<br>", "The End"}));
    // The font each entry is drawn in is its style plus two, as the next test's texts show.
    EXPECT_EQ(styles, (std::vector<int>{1, 0, 0, 2, 1, 0, 0}));
    // Only the entry whose text is an image path gets an image.
    EXPECT_NE(credits.Entries()[4]->image, nullptr);
    EXPECT_EQ(credits.Entries()[3]->image, nullptr);
}

TEST_F(CreditsTest, ScrollsUpAndStartsAgainOnceEverythingHasLeft) {
    CMenuCredits credits;
    credits.Init("menu_credits", &world.scene);
    // Half a second takes the scroll from 768 to 743, 25 pixels.
    credits.Update(0.5f);
    EXPECT_FLOAT_EQ(credits.GetScroll(), 743.0f);
    credits.Render();
    // A block's first line comes after a gap of its own height; the crest image (50 high) is
    // centred in its column and its block starts after the gap its file name measures.
    EXPECT_EQ(world.SceneTexts(),
              (Strings{"3:Producers@758,763", "2:Ann Lee@758,783", "2:Bob \"B\" Ray@758,803",
                       "4:Thanks@758,843", "2:The End@758,953"}));
    const auto crest = world.device.Draws();
    ASSERT_EQ(crest.size(), 1u);
    EXPECT_EQ(crest[0].texture, "scenes\\credits\\crest.png");
    // The column starts at 758 and is 360 wide, so the 100-wide crest sits at 758 + 130 = 888.
    EXPECT_FLOAT_EQ(crest[0].X(), 758 + (360 - 100) / 2);

    EXPECT_FLOAT_EQ(crest[0].Y(), 883);

    // Everything spans 230 pixels from the scroll position down.
    for (int i = 0; i < 38; ++i)
        credits.Update(0.5f);
    credits.Render();
    // 38 more half seconds move it 950 pixels: 743 - 950 = -207, with the 230-pixel span still
    // partly on screen.
    EXPECT_FLOAT_EQ(credits.GetScroll(), -207.0f);
    credits.Update(0.5f);
    credits.Render();
    // The next step would give -232, past the whole span, so the scroll starts again at 768.
    EXPECT_FLOAT_EQ(credits.GetScroll(), 768.0f);
}

TEST(CreditsMissing, AMissingFileGivesNoEntries) {
    OneSceneWorld world;
    world.Start();
    CMenuCredits credits;
    credits.Init("menu_credits", &world.scene);
    credits.Update(1.0f);
    credits.Render();
    // Without a credits table there are no entries and Render queues no text.
    EXPECT_TRUE(credits.Entries().empty());
    EXPECT_TRUE(world.SceneTexts().empty());
}

} // namespace
