/*
 * Tests the name-entry and profile-list dialogs in a scene-manager world. The fixture mounts a
 * profile-list scene, a wide and a narrow name scene, and an empty main menu, then opens the menu.
 * Each test opens dialogs over it, types keys or sends commands, and drains the interpreter. It
 * then checks the recorded commands, the world's state and the profile files on disk. MakeProfiles
 * writes the starting files through the world's own state. Saved and SavedCurrentProfile read
 * files back through a throwaway CState, then point g_pState at the world's state again.
 */
#include "support/SceneManagerWorld.h"

#include "support/ObjectWriter.h"

#include "ui/UiName.h"
#include "ui/UiProfiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The key codes as OnChar receives them: escape, carriage return and backspace.
constexpr int kEscape = 27, kEnter = 13, kBackspace = 8;

// Builds a scene that names the overlay puzzle and holds one sprite, the dialog's back, with the
// given rectangle at z 100. The layout checks below are measured from this rectangle.
std::vector<uint8_t> DialogScene(const char* overlay, const char* backName, int left, int top, int right,
                                 int bottom) {
    ObjectRecord back;
    back.name = backName;
    back.z = 100;
    back.left = left;
    back.top = top;
    back.right = right;
    back.bottom = bottom;
    return SceneWriter().Show(0).Puzz(overlay).Object(ObjectWriter::Sprite(back)).Done().Bytes();
}

class ProfileDialogsTest : public ::testing::Test {
protected:
    ProfileDialogsTest() {
        // The list back starts at left 500 and top 200. The click tests place rows every 37 pixels
        // down from that top.
        world.AddScene("ui_profiles", DialogScene("ui_profiles", "profiles_back", 500, 200, 800, 230));
        // Six characters of the fixed font fit the narrow field.
        world.AddScene("ui_namenarrow", DialogScene("ui_name", "name_back", 400, 300, 460, 340));
        // The wide field is 400..900, so the 15-character limit is reached before the field's
        // width.
        world.AddScene("ui_name", DialogScene("ui_name", "name_back", 400, 300, 900, 340));
        world.AddScene("menu_main", SceneWriter().Show(0).Done().Bytes());
        world.Mount();
        world.Open("menu_main");
    }

    // Saved profiles in slots 0.., modes alternating from casual; the first is current.
    void MakeProfiles(std::initializer_list<const char*> names) {
        // Each name goes to its own slot. For example, {"Ada", "Bob"} saves Ada as casual in slot
        // 0 and Bob as expert in slot 1. An empty list writes only the options.
        int slot = 0;
        for (const char* name : names) {
            world.state.m_options.currentProfile = uint8_t(slot);
            // NewGame resets the current profile before the name and mode are set, so nothing from
            // the previous slot carries over.
            world.state.NewGame();
            // snprintf cuts a name that is too long to kProfileNameSize, including the terminator.
            std::snprintf(world.state.GetCurrentProfile().name, kProfileNameSize, "%s", name);
            world.state.GetCurrentProfile().mode = uint8_t(slot % 2);
            world.state.SaveProfile();
            ++slot;
        }
        // Slot 0 is made current and the options are saved, so a fresh state reads current profile
        // 0.
        world.state.m_options.currentProfile = 0;
        world.state.SaveOptions();
    }

    CUiName* OpenName(const char* argument, const char* scene = "ui_name") {
        CScene* opened = world.Open(scene, argument);
        // Returns null when the scene fails to open or its puzzle is not a CUiName.
        return opened ? dynamic_cast<CUiName*>(opened->GetPuzzle()) : nullptr;
    }

    CUiProfiles* OpenProfiles() {
        CScene* opened = world.Open("ui_profiles");
        return opened ? dynamic_cast<CUiProfiles*>(opened->GetPuzzle()) : nullptr;
    }

    static void Type(CUiName& dialog, const std::string& keys) {
        // The cast to unsigned char keeps bytes above 127 from reaching OnChar as negative
        // numbers.
        for (char key : keys)
            dialog.OnChar(static_cast<unsigned char>(key));
    }

    // A fresh state reads the profile back from its file.
    ProfileRecord Saved(int slot) {
        // Zeroed, so a slot that fails to load reads as an empty name with mode 0.
        ProfileRecord record{};
        {
            CState fresh;
            fresh.m_options.currentProfile = uint8_t(slot);
            // A return of 0 from LoadProfile counts as success; any other value leaves the zeroed
            // record.
            if (fresh.LoadProfile() == 0)
                record = fresh.GetCurrentProfile();
        }
        g_pState = &world.state; // the reader took the global pointer with it
        return record;
    }

    int SavedCurrentProfile() {
        int current = -1;
        {
            CState fresh;
            fresh.LoadOptions();
            current = fresh.m_options.currentProfile;
        }
        g_pState = &world.state;
        return current;
    }

    // Looks at the disk only, whatever any state holds in memory.
    static bool SlotFileExists(int slot) { return std::filesystem::exists(CState::GetProfilePath(slot)); }

    SceneManagerWorld world;
};

TEST_F(ProfileDialogsTest, NameEntryKeepsToLettersDigitsSingleSpacesAndTheField) {
    struct Case {
        const char* keys;
        const char* scene;
        const char* name;
    };
    const Case cases[] = {
        {" ab", "ui_name", "ab"},                            // no leading space
        {"ab  c", "ui_name", "ab c"},                        // no second space in a row
        {"a-b_c!", "ui_name", "abc"},                        // only letters, digits and spaces
        {"abcdefghijklmnopq", "ui_name", "abcdefghijklmno"}, // at most 15 characters
        {"abcdefgh", "ui_namenarrow", "abcdef"},             // no wider than the field in font 10
        {"abc\b\bx", "ui_name", "ax"},                       // backspace removes the last character
        {"\bab", "ui_name", "ab"},                           // backspace on nothing is harmless
    };
    // Each case opens a fresh dialog and closes it again, so no typed text carries over to the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CUiName* dialog = OpenName("", c.scene);
        ASSERT_NE(dialog, nullptr);
        Type(*dialog, c.keys);
        EXPECT_STREQ(dialog->GetTypedName(), c.name);
        // Every case leaves at least one character, so "ok" is allowed in each.
        EXPECT_TRUE(dialog->TestCondition("ok", ""));
        world.scenes->CloseScene();
    }
}

TEST_F(ProfileDialogsTest, NameDialogDrawsTheNameAndABlinkingCaretBesideIt) {
    // The caret art is added before the dialog opens, so the dialog can find it.
    world.textures.Add("scenes\\ui\\art\\caret.png", 4, 20);
    CUiName* dialog = OpenName("", "ui_namenarrow");
    ASSERT_NE(dialog, nullptr);
    // Nothing has been typed yet, so "ok" is refused.
    EXPECT_FALSE(dialog->TestCondition("ok", ""));
    Type(*dialog, "ab ");
    // The caret is hidden after the first 0.2 s and visible after 0.4 s; the render below happens
    // in the visible phase.
    dialog->Update(0.2f);
    EXPECT_FALSE(dialog->IsCaretVisible());
    dialog->Update(0.2f);
    ASSERT_TRUE(dialog->IsCaretVisible());
    world.device.Clear();
    g_pCurrentScene->GetTextManager().Clear();
    dialog->Render();
    // One text at full alpha 255, with the trailing space kept on screen.
    EXPECT_EQ(SceneManagerWorld::Texts(*g_pCurrentScene), std::vector<std::string>{"ab @255"});
    auto draws = world.device.Draws();
    // The only device draw is the caret; the name itself goes through the text manager.
    ASSERT_EQ(draws.size(), 1u);
    // Field 400..460 x 300..340, caret 4 x 20: centred at 428, then half of "ab " (30 px) and 4 + 4 more
    // for the trailing space.
    EXPECT_EQ(draws[0].X(), 428 + 15 + 8);
    // 310 is the field top 300 plus half of the leftover height (40 − 20) / 2, so the caret is
    // centred vertically.
    EXPECT_EQ(draws[0].Y(), 310);
    // Another 0.33 s falls in a hidden phase, so nothing is drawn.
    dialog->Update(0.33f);
    world.device.Clear();
    dialog->Render();
    EXPECT_TRUE(world.device.Draws().empty());
}

TEST_F(ProfileDialogsTest, FirstProfileIsCreatedByTheDialogAndEscapeCannotLeaveIt) {
    // With the "first" argument the player cannot leave without a profile, so neither escape nor
    // cancel runs a command.
    CUiName* dialog = OpenName("first");
    ASSERT_NE(dialog, nullptr);
    dialog->OnChar(kEscape);
    dialog->OnCommand("cancel", ""); // nor does a cancel button
    world.Drain();
    EXPECT_TRUE(world.Ran().empty());
    dialog->OnChar(kEnter); // nothing typed: nothing to create
    world.Drain();
    EXPECT_TRUE(world.Ran().empty());
    EXPECT_FALSE(SlotFileExists(0));

    Type(*dialog, "Ada ");
    dialog->OnCommand("expert", "");
    // The mode buttons are exclusive: choosing expert clears casual.
    EXPECT_TRUE(dialog->TestCondition("expert", ""));
    EXPECT_FALSE(dialog->TestCondition("casual", ""));
    dialog->OnChar(kEnter);
    world.Drain();
    EXPECT_EQ(world.Ran(), std::vector<std::string>{"scene close"});
    const ProfileRecord saved = Saved(0);
    EXPECT_STREQ(saved.name, "Ada") << "the trailing space is cut";
    EXPECT_EQ(saved.mode, 1);
}

TEST_F(ProfileDialogsTest, EscapeCancelsTheDialogOpenedFromTheList) {
    CUiName* dialog = OpenName("");
    ASSERT_NE(dialog, nullptr);
    Type(*dialog, "Bo");
    dialog->OnChar(kEscape);
    world.Drain();
    EXPECT_EQ(world.Ran(), std::vector<std::string>{"scene close"});
    EXPECT_FALSE(SlotFileExists(0));
}

TEST_F(ProfileDialogsTest, NewNameWithBlanksIsAddedToTheListAsOneWordWithItsMode) {
    MakeProfiles({"Ada", "Bob"});
    CUiProfiles* list = OpenProfiles();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2);
    // "new" only queues opening the name dialog over the list; the list stays open beneath it.
    list->OnCommand("new", "");
    world.Drain();
    EXPECT_EQ(world.Ran().back(), "scene open ui_name");

    CUiName* dialog = dynamic_cast<CUiName*>(g_pCurrentScene->GetPuzzle());
    ASSERT_NE(dialog, nullptr);
    Type(*dialog, "Ann Lee ");
    dialog->OnCommand("expert", "");
    dialog->OnChar(kEnter);
    // The list has the answer and has written it while the dialog is still there to close.
    EXPECT_EQ(g_pCurrentScene->GetPuzzle(), dialog);
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_STREQ(list->GetListedName(2), "Ann Lee");
    // The new profile takes slot 2, the first free one after the two existing profiles, and
    // becomes current.
    EXPECT_EQ(world.state.m_options.currentProfile, 2);
    const ProfileRecord saved = Saved(2);
    EXPECT_STREQ(saved.name, "Ann Lee");
    EXPECT_EQ(saved.mode, 1);
    // Adding a profile does not rewrite the earlier slots.
    EXPECT_STREQ(Saved(0).name, "Ada");
    world.Drain();
    EXPECT_EQ(world.Ran().back(), "scene close");
}

TEST_F(ProfileDialogsTest, TakenNameSelectsThatProfileAndKeepsItsMode) {
    MakeProfiles({"Ada", "Bob"}); // Bob is expert
    CUiProfiles* list = OpenProfiles();
    ASSERT_NE(list, nullptr);
    CUiName* dialog = OpenName("");
    ASSERT_NE(dialog, nullptr);
    // The lowercase "bob" matches the saved "Bob", so the name is found without regard to case.
    Type(*dialog, "bob");
    dialog->OnCommand("casual", "");
    dialog->OnChar(kEnter);
    world.Drain();
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(world.state.m_options.currentProfile, 1);
    // Instead of creating a duplicate, the dialog opens the message dialog, and the count stays at
    // two.
    EXPECT_EQ(world.Ran().back(), "scene open ui_ok");
    // The casual choice is ignored: Bob keeps expert mode both on disk and in memory.
    EXPECT_EQ(Saved(1).mode, 1);
    EXPECT_EQ(world.state.GetCurrentProfile().mode, 1);
}

TEST_F(ProfileDialogsTest, ANewNameForAFullListChangesNoProfile) {
    // Five profiles fill the list, the same limit at which "new" is refused in the limits test.
    MakeProfiles({"A", "B", "C", "D", "E"}); // A is current and casual
    CUiProfiles* list = OpenProfiles();
    ASSERT_NE(list, nullptr);
    CUiName* dialog = OpenName("");
    ASSERT_NE(dialog, nullptr);
    Type(*dialog, "Zed");
    dialog->OnCommand("expert", "");
    dialog->OnChar(kEnter);
    world.Drain();
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_EQ(world.state.m_options.currentProfile, 0);
    EXPECT_EQ(world.state.GetCurrentProfile().mode, 0);
    EXPECT_STREQ(Saved(0).name, "A");
}

TEST_F(ProfileDialogsTest, ClickingARowMakesThatProfileCurrentAndLoadsIt) {
    MakeProfiles({"Ada", "Bob", "Cy"});
    CUiProfiles* list = OpenProfiles();
    ASSERT_NE(list, nullptr);
    // A stale name is planted in memory. Clicking the row must load the profile from its file and
    // bring back "Cy".
    std::snprintf(world.state.GetProfile(2).name, kProfileNameSize, "stale");
    // Row 2 starts at 200 + 2 × 37 = 274, and the extra 5 pixels land inside it.
    list->OnClick(600, 200 + 2 * 37 + 5); // the third row
    EXPECT_EQ(world.state.m_options.currentProfile, 2);
    EXPECT_STREQ(world.state.GetCurrentProfile().name, "Cy");
    // The fourth row has no profile, so the click leaves the current profile unchanged.
    list->OnClick(600, 200 + 3 * 37 + 5); // a row without a profile
    EXPECT_EQ(world.state.m_options.currentProfile, 2);

    world.device.Clear();
    g_pCurrentScene->GetTextManager().Clear();
    world.textures.Add("scenes\\ui\\art\\glow.png", 30, 30);
    list->Init("ui_profiles", g_pCurrentScene); // loads the glow now that it exists
    list->Render();
    const auto& items = g_pCurrentScene->GetTextManager().Items();
    // There is one text per row. The current row (the third) uses font 10 and the others font 9.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2]->font, 10);
    EXPECT_EQ(items[0]->font, 9);
    auto draws = world.device.Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The glow is drawn 42 pixels left of the list and level with the top of the current row.
    EXPECT_EQ(draws[0].X(), 500 - 42);
    EXPECT_EQ(draws[0].Y(), 200 + 2 * 37);
}

TEST_F(ProfileDialogsTest, DeletingMovesTheLaterProfilesUpAndKeepsAValidCurrent) {
    MakeProfiles({"Ada", "Bob", "Cy"});
    CUiProfiles* list = OpenProfiles();
    ASSERT_NE(list, nullptr);
    // "delete" first asks for confirmation through the yes/no dialog; nothing is removed until
    // "confirmdel".
    list->OnCommand("delete", "");
    world.Drain();
    EXPECT_EQ(world.Ran().back(), "scene open ui_yesno");

    list->OnCommand("confirmdel", ""); // profile 1 of 3
    // Bob and Cy each move up one slot, their files are rewritten, and slot 2's file is removed.
    // Current stays 0, which now points to Bob.
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(world.state.m_options.currentProfile, 0);
    EXPECT_STREQ(list->GetListedName(0), "Bob");
    EXPECT_STREQ(list->GetListedName(1), "Cy");
    EXPECT_STREQ(world.state.GetCurrentProfile().name, "Bob");
    EXPECT_STREQ(Saved(0).name, "Bob");
    EXPECT_STREQ(Saved(1).name, "Cy");
    EXPECT_FALSE(SlotFileExists(2));

    list->OnClick(600, 200 + 37 + 5); // Cy, now the last
    list->OnCommand("confirmdel", "");
    EXPECT_EQ(list->GetCount(), 1);
    // The click made Cy, in slot 1, current. Once Cy is deleted, only slot 0 remains, and the
    // options file on disk records 0 as well.
    EXPECT_EQ(world.state.m_options.currentProfile, 0);
    EXPECT_EQ(SavedCurrentProfile(), 0);
    EXPECT_FALSE(SlotFileExists(1));
}

// A script's "action mode" sets casual (0) or expert (1) and nothing else: any other number is saved as the
// nearer of the two, and the profile still loads.
TEST_F(ProfileDialogsTest, TheModeAScriptSetsIsCasualOrExpert) {
    const struct {
        const char* word;
        int mode;
    } cases[] = {{"0", 0}, {"1", 1}, {"7", 1}, {"255", 1}, {"-1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        // MakeProfiles rewrites slot 0 in each case, so a previous case's mode cannot carry over.
        MakeProfiles({"Ada"});
        ASSERT_NE(OpenProfiles(), nullptr);
        world.loop.RunScript((std::string("action mode ") + c.word).c_str(), nullptr);
        world.Drain();
        EXPECT_EQ(world.state.GetCurrentProfile().mode, c.mode);
        const ProfileRecord saved = Saved(0);
        EXPECT_STREQ(saved.name, "Ada") << "the saved profile reads as damaged";
        EXPECT_EQ(saved.mode, c.mode);
        world.scenes->CloseScene();
    }
}

TEST_F(ProfileDialogsTest, NewAndDeleteAreRefusedAtTheLimits) {
    struct Case {
        std::initializer_list<const char*> names;
        bool canAdd, canDelete;
    };
    // Delete is refused with zero or one profile, and new is refused with five.
    const Case cases[] = {
        {{}, true, false},
        {{"Ada"}, true, false},
        {{"Ada", "Bob"}, true, true},
        {{"A", "B", "C", "D", "E"}, false, true},
    };
    for (const Case& c : cases) {
        // The trace shows the profile count, since the list of names cannot be printed directly.
        SCOPED_TRACE(c.names.size());
        MakeProfiles(c.names);
        CUiProfiles* list = OpenProfiles();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->TestCondition("new", ""), c.canAdd);
        EXPECT_EQ(list->TestCondition("delete", ""), c.canDelete);
        world.scenes->CloseScene();
    }
}

} // namespace
