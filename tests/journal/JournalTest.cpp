#include "support/SceneManagerWorld.h"

#include "support/ObjectWriter.h"

#include "scene/Obj.h"
#include "ui/Journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kArt[] = "scenes\\journal\\art\\";
// The task list's first line, under the pages' headings.
constexpr int kListTop = 140;

std::vector<uint8_t> Sprite(const char* name, float x, float y, const char* visibleIf = nullptr) {
    ObjectRecord record;
    record.name = name;
    record.x = x;
    record.y = y;
    record.z = 100;
    if (visibleIf)
        record.visibleIf = visibleIf;
    return ObjectWriter::Sprite(record);
}

class JournalTest : public ::testing::Test {
protected:
    JournalTest() {
        for (const char* tag : {"journal_page", "tut_map", "tut_tasks", "shown", "hidden"})
            world.AddTag(tag, 0);
        world.textures.Add(std::string(kArt) + "bullet.png", 16, 16);
        world.textures.Add("journal\\pulse_dot.png", 10, 10);
        world.AddScene("journal_book", SceneWriter()
                                           .Show(0)
                                           .Puzz("journal")
                                           .Object(Sprite("journal\\pulse_dot.png", 1, 1))
                                           .Object(Sprite("journal\\map_1.png", 0, 0, "tag shown"))
                                           .Object(Sprite("journal\\map_2.png", 0, 0, "tag hidden"))
                                           .Done()
                                           .Bytes());
        world.AddScene("nav_horseroad",
                       SceneWriter().Scen("scenes\\nav\\nav_horseroad.kvi").Show(1).Done().Bytes());
        world.AddScene("town_square", SceneWriter().Show(1).Done().Bytes());
    }

    // A page's art: "<name>_left.png" or "<name>_right.png" by the page's side, or only "<name>.png".
    void AddPage(const char* name, int16_t page, bool plainFileOnly = false) {
        auto row = std::make_unique<JournalEntry>();
        std::snprintf(row->artName, sizeof row->artName, "%s", name);
        row->page = page;
        world.node.m_journal.push_back(std::move(row));
        const std::string file = std::string(kArt) + name +
                                 (plainFileOnly ? ".png"
                                  : page % 2    ? "_left.png"
                                                : "_right.png");
        world.textures.Add(file, 683, 768);
        world.AddFile(file, std::string("png"));
    }

    void AddTask(const char* text, const char* show, const char* hide = "", const char* details = nullptr) {
        auto task = std::make_unique<TaskEntry>();
        task->text = text;
        task->showCondition = show;
        task->hideCondition = hide;
        if (details)
            task->details = details;
        world.node.m_tasks.push_back(std::move(task));
    }

    CJournal* Open(const char* argument = "", const char* below = "town_square") {
        world.Mount();
        if (!world.Open(below))
            return nullptr;
        CScene* scene = world.Open("journal_book", argument);
        return scene ? dynamic_cast<CJournal*>(scene->GetPuzzle()) : nullptr;
    }

    // "art@x,alpha" of every picture drawn by the journal's render.
    std::vector<std::string> Drawn(CJournal& journal) {
        world.device.Clear();
        g_pCurrentScene->GetTextManager().Clear();
        journal.Render();
        std::vector<std::string> drawn;
        for (const DrawCall& call : world.device.Draws()) {
            std::string name = call.texture.substr(call.texture.rfind('\\') + 1);
            drawn.push_back(name + "@" + std::to_string(int(call.X())) + "," + std::to_string(call.Alpha()));
        }
        return drawn;
    }

    bool Ran(const std::string& command) const {
        const std::vector<std::string> ran = world.Ran();
        return std::find(ran.begin(), ran.end(), command) != ran.end();
    }

    SceneManagerWorld world;
};

TEST_F(JournalTest, TurningForwardCrossFadesToTheNextSpreadAndRemembersThePage) {
    AddPage("boat", 1);
    AddPage("crew", 2);
    AddPage("isle", 3, true); // no left-page file: the plain one serves
    AddPage("map", 4);
    AddPage("end", 5);
    world.node.SetNodeTag("journal_page", 1);
    CJournal* journal = Open();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->GetLastPage(), 5);
    EXPECT_EQ(Drawn(*journal), (std::vector<std::string>{"boat_left.png@0,255", "crew_right.png@683,255"}));
    EXPECT_FALSE(journal->TestCondition("left", ""));
    EXPECT_TRUE(journal->TestCondition("right", ""));

    journal->OnCommand("right", "");
    world.Drain();
    EXPECT_TRUE(Ran("fadea in arrow_left"));
    EXPECT_FALSE(journal->TestCondition("right", "")); // refused while turning
    journal->Update(0.2f);
    EXPECT_EQ(Drawn(*journal), (std::vector<std::string>{"boat_left.png@0,127", "crew_right.png@683,127",
                                                         "isle.png@0,128", "map_right.png@683,128"}));
    journal->Update(0.2f);
    EXPECT_EQ(journal->GetPage(), 3);
    EXPECT_EQ(world.Tag("journal_page"), 3);
    EXPECT_EQ(world.node.m_journal[0]->pageSprite, nullptr); // the old spread's art is freed
    EXPECT_EQ(Drawn(*journal), (std::vector<std::string>{"isle.png@0,255", "map_right.png@683,255"}));

    journal->OnCommand("right", "");
    world.Drain();
    EXPECT_TRUE(Ran("fadea out arrow_right"));
    journal->Update(0.4f);
    EXPECT_EQ(journal->GetPage(), 5);
    EXPECT_EQ(Drawn(*journal), std::vector<std::string>{"end_left.png@0,255"}); // page 6 is empty
    EXPECT_FALSE(journal->TestCondition("right", ""));
    EXPECT_TRUE(journal->TestCondition("left", ""));

    // Sent past the end anyway, a turn is refused.
    journal->OnCommand("right", "");
    journal->Update(0.4f);
    EXPECT_EQ(journal->GetPage(), 5);
}

TEST_F(JournalTest, TurningBackFromTheFirstSpreadIsRefused) {
    AddPage("boat", 1);
    AddPage("crew", 2);
    AddPage("isle", 3);
    world.node.SetNodeTag("journal_page", 1);
    CJournal* journal = Open();
    ASSERT_NE(journal, nullptr);
    journal->OnCommand("left", "");
    EXPECT_EQ(journal->GetTurnProgress(), 0);
    journal->Update(0.4f);
    EXPECT_EQ(journal->GetPage(), 1);
    EXPECT_EQ(world.Tag("journal_page"), 1);
}

TEST_F(JournalTest, TurnsStopAtTheLastSpread) {
    struct Case {
        int lastPage, page;
        bool right;
    };
    const Case cases[] = {{5, 1, true}, {5, 3, true}, {5, 5, false}, {4, 1, true}, {4, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lastPage) + " " + std::to_string(c.page));
        world.node.m_journal.clear();
        AddPage("last", int16_t(c.lastPage));
        CJournal journal;
        EXPECT_EQ(journal.CanTurnRight(c.page), c.right);
    }
}

TEST_F(JournalTest, NewPageMarkerOpensOnTheLastReachableSpread) {
    for (int16_t page = 1; page <= 6; ++page)
        AddPage(("p" + std::to_string(page)).c_str(), page);
    world.node.SetNodeTag("journal_page", 99);
    CJournal* journal = Open();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->GetPage(), 5);
    EXPECT_EQ(world.Tag("journal_page"), 5);
    EXPECT_EQ(Drawn(*journal), (std::vector<std::string>{"p5_left.png@0,255", "p6_right.png@683,255"}));
}

// The stored page opens the spread that holds it: its odd left page, within the book.
TEST_F(JournalTest, AStoredPageOpensTheSpreadThatHoldsIt) {
    for (int16_t page = 1; page <= 5; ++page)
        AddPage(("p" + std::to_string(page)).c_str(), page);
    struct Case {
        int16_t tag, page;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {4, 3, {"p3_left.png@0,255", "p4_right.png@683,255"}},
        {3, 3, {"p3_left.png@0,255", "p4_right.png@683,255"}},
        {200, 5, {"p5_left.png@0,255"}},
        {6, 5, {"p5_left.png@0,255"}},
        {0, 1, {"p1_left.png@0,255", "p2_right.png@683,255"}},
        {-7, 1, {"p1_left.png@0,255", "p2_right.png@683,255"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        world.node.SetNodeTag("journal_page", c.tag);
        CJournal* journal = Open();
        ASSERT_NE(journal, nullptr);
        EXPECT_EQ(journal->GetPage(), c.page);
        EXPECT_EQ(Drawn(*journal), c.drawn);
        // A turn back lands on the spread before, and that is what is remembered.
        journal->OnCommand("left", "");
        journal->Update(0.4f);
        EXPECT_EQ(journal->GetPage(), std::max(1, c.page - 2));
        if (c.page > 1) {
            EXPECT_EQ(world.Tag("journal_page"), c.page - 2);
        }
        world.scenes.reset(); // the next case opens on a fresh stack
    }
}

// "icon_1" is its own object, not the first whose name holds those letters.
TEST_F(JournalTest, TheMapTabShowsEachIconByItsExactName) {
    world.textures.Add("journal\\icon_1.png", 10, 10);
    world.textures.Add("journal\\icon_10.png", 10, 10);
    world.AddScene("journal_icons", SceneWriter()
                                        .Show(0)
                                        .Puzz("journal")
                                        .Object(Sprite("journal\\icon_10.png", 0, 0, "tag shown"))
                                        .Object(Sprite("journal\\icon_1.png", 20, 0, "tag shown"))
                                        .Done()
                                        .Bytes());
    world.Mount();
    ASSERT_TRUE(world.Open("town_square"));
    CScene* scene = world.Open("journal_icons");
    ASSERT_NE(scene, nullptr);
    auto* journal = dynamic_cast<CJournal*>(scene->GetPuzzle());
    ASSERT_NE(journal, nullptr);
    CObj* icon1 = scene->FindObject("icon_1.png");
    CObj* icon10 = scene->FindObject("icon_10");
    ASSERT_NE(icon1, nullptr);
    ASSERT_NE(icon1, icon10);
    EXPECT_FALSE(icon1->IsVisible());

    world.node.SetNodeTag("shown", 1);
    journal->OnCommand("map", "");
    EXPECT_TRUE(icon1->IsVisible());
    EXPECT_TRUE(icon1->m_bFadeActive);
    EXPECT_TRUE(icon10->IsVisible());
}

TEST_F(JournalTest, TaskListShowsHoldingTasksAndBulletsOpenTheirDetails) {
    world.node.SetNodeTag("hidden", 1);
    AddTask("Find the key", "1");
    AddTask("Not yet", "tag shown");
    AddTask("Done already", "1", "tag hidden");
    AddTask("Never listed", "");
    AddTask("Ask the smith", "1", "", "He is in the forge");
    CJournal* journal = Open("tasks");
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->TestCondition("tasks", ""));
    world.Drain();
    EXPECT_TRUE(Ran("tutorial tasklist"));

    // Each task one 20 px line, 10 px apart, from y 140 under the pages' headings; bullets 22 px left of the
    // text, 2 px down. The list keeps 20 pixels inside the middle columns that a 4:3 display shows (x 171
    // to 1195): bullets at 191, text from 213 to the gutter's margin at 663.
    EXPECT_EQ(Drawn(*journal), (std::vector<std::string>{"bullet.png@191,255", "bullet.png@191,255"}));
    EXPECT_EQ(SceneManagerWorld::Texts(*g_pCurrentScene),
              (std::vector<std::string>{"Find the key@255", "Ask the smith@255"}));
    EXPECT_EQ(g_pCurrentScene->GetTextManager().Items()[0]->rect.left, 213);
    EXPECT_EQ(g_pCurrentScene->GetTextManager().Items()[0]->rect.right, 663);
    EXPECT_EQ(g_pCurrentScene->GetTextManager().Items()[0]->rect.top, kListTop);

    journal->OnClick(196, kListTop + 30 + 2 + 5); // the second bullet
    EXPECT_EQ(journal->GetExpandedTask(), 1);
    Drawn(*journal);
    ASSERT_EQ(SceneManagerWorld::Texts(*g_pCurrentScene),
              (std::vector<std::string>{"Find the key@255", "Ask the smith@255", "He is in the forge@255"}));
    EXPECT_EQ(g_pCurrentScene->GetTextManager().Items()[2]->rect.top, kListTop + 50);

    journal->OnClick(196, kListTop + 37); // again: closed
    EXPECT_EQ(journal->GetExpandedTask(), CJournal::kNoTask);
    journal->OnClick(196, kListTop + 37);
    journal->OnClick(196, kListTop + 5); // another bullet takes the expansion
    EXPECT_EQ(journal->GetExpandedTask(), 0);
    journal->OnClick(5, kListTop + 5);   // where the bullets stood on a 16:9 page: nothing there now
    journal->OnClick(300, kListTop + 5); // beside the bullets
    journal->OnClick(196, 5);            // above the list, in the headings' band
    EXPECT_EQ(journal->GetExpandedTask(), 0);
}

TEST_F(JournalTest, ALongTaskListGoesOnInASecondColumnAndStopsAboveTheButtons) {
    for (int n = 0; n < 60; ++n)
        AddTask(("Task " + std::to_string(n)).c_str(), "1", "",
                "Details that the font wraps onto a second line of the list");
    CJournal* journal = Open("tasks");
    ASSERT_NE(journal, nullptr);
    Drawn(*journal);
    // 30 pixels a task from y 140: 18 fill the left page (the last ends at 670, above the book's buttons
    // from y 690), 18 more the right one, whose column mirrors the left one about the gutter (x 683), so
    // that it too ends 20 pixels inside the middle columns.
    const auto& items = g_pCurrentScene->GetTextManager().Items();
    ASSERT_EQ(items.size(), 36u);
    EXPECT_EQ(items[17]->rect.left, 213);
    EXPECT_EQ(items[17]->rect.top, kListTop + 17 * 30);
    EXPECT_EQ(items[18]->text, "Task 18");
    EXPECT_EQ(items[18]->rect.left, 725);
    EXPECT_EQ(items[18]->rect.right, 1175);
    EXPECT_EQ(items[18]->rect.top, kListTop);
    EXPECT_EQ(items[35]->rect.top, kListTop + 17 * 30);
    journal->OnClick(703 + 5, kListTop + 5); // the bullet of the right column's first task
    EXPECT_EQ(journal->GetExpandedTask(), 18);

    // The left column's last task, opened: with its details it would end below the column, so it goes on
    // in the right one, and the list ends a task earlier.
    journal->OnClick(191 + 5, kListTop + 17 * 30 + 5);
    EXPECT_EQ(journal->GetExpandedTask(), 17);
    Drawn(*journal);
    ASSERT_GE(items.size(), 19u);
    EXPECT_EQ(items[17]->text, "Task 17");
    EXPECT_EQ(items[17]->rect.left, 725);
    EXPECT_EQ(items[17]->rect.top, kListTop);
    EXPECT_EQ(items[18]->rect.top, kListTop + 20) << "the details under it, two lines";
    EXPECT_EQ(items[19]->rect.top, kListTop + 70);
    for (const auto& item : items)
        EXPECT_LE(item->rect.top + (item->text.starts_with("Task") ? 20 : 40), 680)
            << item->text << " runs below the column";
}

TEST_F(JournalTest, MapTabPlacesTheMarkerByTheLocationAndSwitchingTabsFades) {
    world.node.SetNodeTag("shown", 1);
    CJournal* journal = Open("map", "nav_horseroad");
    ASSERT_NE(journal, nullptr);
    CObj* marker = g_pCurrentScene->FindObject("pulse_");
    ASSERT_NE(marker, nullptr);
    // "horseroad" holds "eroad", whose row comes first.
    EXPECT_EQ(marker->m_vPos.x, 625);
    EXPECT_EQ(marker->m_vPos.y, 444);
    world.Drain();
    EXPECT_EQ(world.Ran(), std::vector<std::string>{"tutorial map"}); // opened silently
    EXPECT_EQ(world.Tag("tut_map"), 1);

    world.ClearRan();
    journal->OnCommand("tasks", "");
    world.Drain();
    EXPECT_TRUE(Ran("fadea out pulse"));
    EXPECT_TRUE(Ran("fadea in tasks_tabs"));
    EXPECT_TRUE(journal->TestCondition("tasks", ""));

    world.ClearRan();
    journal->OnCommand("map", "");
    world.Drain();
    EXPECT_TRUE(Ran("fadea out tasks_tabs"));
    EXPECT_TRUE(Ran("fadea in map_back"));
    EXPECT_FALSE(Ran("tutorial map")); // once only
    EXPECT_TRUE(g_pCurrentScene->FindObject("map_1")->IsVisible());
    EXPECT_FALSE(g_pCurrentScene->FindObject("map_2")->IsVisible());
}

} // namespace
