/*
 * Tests the node loader, which reads a node's tab-separated tables from the text pack. It fills
 * tags, journal entries and pages, events, puzzles, dialogue, tutorial and task rows, and hands
 * inventory items to the bar. The fixture builds a pack from the given tables, loads it through
 * its own cache, and keeps a state, a node and an inventory model alive for each test. Tests set
 * profile fields first, then call LoadNode or StartNode, then read back members or profile slots.
 * A debug-log sink captures warnings, and TearDown removes it so that no test's lambda outlives
 * the vector it writes to.
 */
#include "core/NodeInfo.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/InventoryItem.h"
#include "core/State.h"
#include "scene/ObjSprite.h"
#include "ui/Dialogue.h"
#include "ui/Inventory.h"
#include "ui/Journal.h"

#include "support/FakeTextures.h"
#include "support/PackWriter.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A game folder whose text pack holds the given tables, a state, node data, and the inventory model
// (the base of the game's bar), which keeps the items the node loader hands it.
class NodeInfoTest : public ::testing::Test {
protected:
    void TearDown() override { SetDebugLogSink(nullptr); }

    // Each table becomes text\<name>.txt inside one pack. LoadPacks runs after the pack is added
    // so the node loader can open the tables.
    void UseTables(const std::map<std::string, std::string>& tables) {
        PackWriter pack;
        for (const auto& [name, text] : tables)
            pack.Add("text\\" + name + ".txt", text);
        m_folder.AddPack("text.pak", pack);
        m_cache.LoadPacks();
    }
    // Searches the bar's items by name. Returns null when the loader skipped the item or never saw
    // it.
    const InventoryItem* Item(const char* name) const {
        for (const InventoryItem* item : m_bar.Items())
            if (std::string(item->name) == name)
                return item;
        return nullptr;
    }
    ProfileRecord& Profile() { return m_state.GetCurrentProfile(); }

    TestGameFolder m_folder;
    CFileCache m_cache;
    CState m_state;
    CNodeInfo m_node;
    CInventory m_bar;
};

TEST_F(NodeInfoTest, NodeFilterAndManyPartItemsDecideTheIndices) {
    UseTables({{"inventory", "inventory\n"
                             "1\tkey\tA key\t1\n" // another node: skipped, takes no index
                             "2\tlamp\tA lamp\t1\n"
                             "2\tmap\tMap pieces\t20\n"
                             "-\n-\n" // the map's mask takes three bytes
                             "2\tcoin\tA coin\n"},
               {"tags", "tags\n"
                        "0\tglobal\n"
                        "1\tother\n"
                        "2\tlocal\n"}});
    // Rows are kept when their first cell is 0 or matches the profile's node, here 2, so the key
    // and the "other" tag are dropped.
    Profile().node = 2;
    // Item indices count profile slots. The lamp takes 0 and the map takes 1. The map's 20 parts
    // need 3 mask bytes, at slots 1..3, which are read low byte first into 0x030201. The coin
    // therefore lands at index 4.
    Profile().itemStates[1] = 3;
    Profile().itemValues[1] = 0x01;
    Profile().itemValues[2] = 0x02;
    Profile().itemValues[3] = 0x03;
    Profile().itemStates[4] = 99;
    // The local tag is the second tag loaded, after global, so its value comes from tag slot 1.
    Profile().tags[1] = 44;
    m_node.LoadNode();

    ASSERT_EQ(m_bar.Items().size(), 3u);
    EXPECT_EQ(Item("key"), nullptr);
    EXPECT_EQ(Item("lamp")->index, 0);
    const InventoryItem* map = Item("map");
    EXPECT_EQ(map->index, 1);
    EXPECT_EQ(map->partCount, 20);
    EXPECT_EQ(map->state, 3);
    EXPECT_EQ(map->partsMask, 0x030201u);
    EXPECT_EQ(map->text, "Map pieces");
    EXPECT_EQ(Item("coin")->index, 4);
    EXPECT_EQ(Item("coin")->partCount, 1);
    EXPECT_EQ(Item("coin")->state, 99);

    // Tag names match without case, and global reads its untouched slot, 0.
    EXPECT_EQ(m_node.GetNodeTag("GLOBAL"), 0);
    EXPECT_EQ(m_node.GetNodeTag("other"), -1);
    EXPECT_EQ(m_node.GetNodeTag("local"), 44); // a node tag takes the second index
}

TEST_F(NodeInfoTest, TagValueSurvivesAReloadOnlyAsAByte) {
    UseTables({{"tags", "tags\n0\tdoor\n"}});
    m_node.LoadNode();
    // Names match without case. The full int is kept in memory, but the profile slot keeps only
    // the low byte: 300 is 0x12C, stored as 0x2C = 44.
    m_node.SetNodeTag("Door", 300);
    EXPECT_EQ(m_node.GetNodeTag("door"), 300);
    EXPECT_EQ(Profile().tags[0], 44);
    // Reloading reads the stored byte back, so the 300 comes back as 44.
    m_node.LoadNode();
    EXPECT_EQ(m_node.GetNodeTag("door"), 44);

    std::vector<std::string> log;
    SetDebugLogSink([&](const std::string& line) { log.push_back(line); });
    // An unknown name changes nothing and logs one line with the name as it was given.
    m_node.SetNodeTag("window", 1);
    EXPECT_EQ(log, std::vector<std::string>{"SetNodeTag - INVALID TAG NAME - window"});
}

TEST_F(NodeInfoTest, RowsPastTheProfileSlotsLeaveTheOtherFieldsAlone) {
    std::string tags = "tags\n";
    // These tables overflow the profile: 193 tags (0..192), 33 journal rows, and an item at index
    // 191 whose mask needs a second byte. All three overflow warnings must fire.
    for (int i = 0; i <= 192; ++i)
        tags += "0\ttag" + std::to_string(i) + "\n";
    std::string journal = "journal\n";
    for (int i = 0; i <= 32; ++i)
        journal += "art" + std::to_string(i) + "\t" + (i == 32 ? "1" : "0") + "\n";
    std::string inventory = "inventory\n";
    for (int i = 0; i < 191; ++i)
        inventory += "1\titem" + std::to_string(i) + "\tx\n";
    inventory += "1\tlast\tx\t16\n-\n"; // index 191: its second mask byte would lie past the slots
    UseTables({{"tags", tags}, {"journal", journal}, {"inventory", inventory}});
    // These profile fields are set before loading and checked afterwards, to show that the
    // overflowing rows wrote into none of them.
    Profile().node = 1;
    Profile().mode = 1;
    Profile().tutorial = 1;
    Profile().itemStates[0] = 5;
    Profile().itemStates[191] = 7;
    Profile().itemValues[191] = 0xFF;
    Profile().journalPages[0] = 0;
    std::vector<std::string> log;
    SetDebugLogSink([&](const std::string& line) { log.push_back(line); });
    m_node.LoadNode();

    EXPECT_NE(std::find(log.begin(), log.end(), "WARNING - Too many tags in Node file"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "WARNING - Too many journal entries in Node file"),
              log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "WARNING - Too many inventory items in Node file"),
              log.end());
    ASSERT_EQ(m_node.m_tags.size(), 193u);
    m_node.SetNodeTag("tag192", 9);
    // The extra tag keeps its value in memory for as long as this node stays loaded.
    EXPECT_EQ(m_node.GetNodeTag("tag192"), 9); // kept in memory for this node
    m_node.UpdateJournal();
    // The 33rd entry gets no page, because no profile slot backs it.
    EXPECT_EQ(m_node.m_journal[32]->page, 0);
    const InventoryItem* last = Item("last");
    ASSERT_NE(last, nullptr);
    // Although itemStates[191] holds 7, the item loads with state 0 and an empty mask, and the
    // slot itself keeps its 7.
    EXPECT_EQ(last->state, 0);
    EXPECT_EQ(last->partsMask, 0u);

    EXPECT_EQ(Profile().itemStates[0], 5);
    EXPECT_EQ(Profile().mode, 1);
    EXPECT_EQ(Profile().node, 1);
    EXPECT_EQ(Profile().tutorial, 1);
    EXPECT_EQ(Profile().hintCharge, 0);
    EXPECT_EQ(Profile().itemStates[191], 7);
}

TEST_F(NodeInfoTest, JournalPagesFollowTheirConditionsAndCloseUp) {
    UseTables({{"tags", "tags\n0\ta\n0\tb\n0\tc\n0\tjournal_page\n"},
               {"journal", "journal\n"
                           "first\ttag a\n"
                           "second\ttag b\n"
                           "plain\n" // no condition: never paged
                           "third\ttag c\n"}});
    m_node.LoadNode();
    // Collects each loaded journal entry's page number in table order.
    auto pages = [&] {
        std::vector<int> result;
        for (const auto& entry : m_node.m_journal)
            result.push_back(entry->page);
        return result;
    };
    m_node.UpdateJournal();
    // With every condition false, no entry has a page and the journal_page tag stays 0.
    EXPECT_EQ(pages(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(m_node.GetNodeTag("journal_page"), 0);

    m_node.SetNodeTag("a", 1);
    m_node.UpdateJournal();
    EXPECT_EQ(pages(), (std::vector<int>{1, 0, 0, 0}));
    // Giving a new page to an entry sets journal_page to 99.
    EXPECT_EQ(m_node.GetNodeTag("journal_page"), 99);
    m_node.SetNodeTag("journal_page", 0);
    m_node.UpdateJournal(); // nothing changed: nothing happens
    EXPECT_EQ(m_node.GetNodeTag("journal_page"), 0);

    m_node.SetNodeTag("c", 1);
    m_node.SetNodeTag("b", 1);
    m_node.UpdateJournal();
    // c and b become true in the same update and take pages 2 and 3 in table order, b before c,
    // even though c was set first.
    EXPECT_EQ(pages(), (std::vector<int>{1, 2, 0, 3}));

    m_node.SetNodeTag("a", 0);
    m_node.UpdateJournal();
    // Clearing a closes the gap: b and c move down to pages 1 and 2.
    EXPECT_EQ(pages(), (std::vector<int>{0, 1, 0, 2}));
    m_node.SetNodeTag("a", 1);
    m_node.UpdateJournal();
    // Setting a again adds it after the others, as page 3.
    EXPECT_EQ(pages(), (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(Profile().journalPages[0], 3);
    EXPECT_EQ(Profile().journalPages[1], 1);
    EXPECT_EQ(Profile().journalPages[3], 2);

    // The saved pages come back with the node.
    m_node.LoadNode();
    EXPECT_EQ(pages(), (std::vector<int>{3, 1, 0, 2}));
}

TEST_F(NodeInfoTest, StartNodeStartsResumesOrBeginsAGame) {
    UseTables(
        {{"events", "events\nnode1_start\tmusic 1\nnode3_start\twait 5\n"}, {"tags", "tags\n0\tseen\n"}});

    Profile().tags[0] = 1;
    // A given node number resets progress, makes that node current, and returns the script of its
    // node3_start event.
    EXPECT_EQ(m_node.StartNode(3, false), "wait 5");
    EXPECT_EQ(m_state.GetNode(), 3);
    EXPECT_EQ(m_node.GetNodeTag("seen"), 0); // progress was reset before the tables were read

    Profile().node = 0;
    // With -1 and profile node 0, play begins at node 1 and its start event.
    EXPECT_EQ(m_node.StartNode(-1, false), "music 1");
    EXPECT_EQ(m_state.GetNode(), 1);

    Profile().node = 3;
    Profile().tags[0] = 1;
    m_state.SetSceneName("town_square");
    // With -1, a saved node and a saved scene name, the returned script resumes that scene instead
    // of running the start event, and the tags are kept.
    EXPECT_EQ(m_node.StartNode(-1, false), "fade out, scene change town_square, fade in");
    EXPECT_EQ(m_node.GetNodeTag("seen"), 1);

    // A node set by script has no scene to resume: the node starts from its start event.
    m_state.SetSceneName("");
    EXPECT_EQ(m_node.StartNode(-1, false), "wait 5");

    // With the run flag the script goes to the main interpreter.
    CEventLoop loop;
    ASSERT_EQ(g_pEventLoop, &loop);
    m_node.StartNode(3, true);
    loop.Update(0.0f);
    EXPECT_TRUE(loop.IsCurrentCommand("wait", "5"));
}

TEST_F(NodeInfoTest, EventsAndPuzzlesAreFoundByName) {
    UseTables({{"events", "events\nquiet\nring\tsound bell, wait 1\n"},
               {"puzzles", "puzzles\nclock_face\tclock\t7\t3\nbare_door\tdoor\t2\t5\textra\n"}});
    m_node.LoadNode();
    char script[1024] = "junk";
    // Event names match without case. A row with no script cell still returns true, with an empty
    // string.
    EXPECT_TRUE(m_node.GetNodeEvent("QUIET", script));
    EXPECT_STREQ(script, "");
    EXPECT_TRUE(m_node.GetNodeEvent("ring", script));
    EXPECT_STREQ(script, "sound bell, wait 1");
    std::vector<std::string> log;
    SetDebugLogSink([&](const std::string& line) { log.push_back(line); });
    // An unknown event returns false, empties the buffer and logs one line.
    EXPECT_FALSE(m_node.GetNodeEvent("bell", script));
    EXPECT_STREQ(script, "");
    EXPECT_EQ(log, std::vector<std::string>{"GetNodeEvent - INVALID EVENT NAME - bell"});

    std::string label, data, extra = "untouched";
    int16_t number = 0;
    // The cells after a puzzle's name fill label, number, data and extra in that order. An output
    // is written only when its pointer is non-null and its cell exists.
    EXPECT_TRUE(m_node.GetNodePuzzle("clock_face", &label, &number, &data, &extra));
    EXPECT_EQ(label, "clock");
    EXPECT_EQ(number, 7);
    EXPECT_EQ(data, "3");
    EXPECT_EQ(extra, "untouched"); // the row has no fifth cell
    EXPECT_TRUE(m_node.GetNodePuzzle("bare_door", nullptr, nullptr, nullptr, &extra));
    EXPECT_EQ(extra, "extra");
    // A missing puzzle returns false and leaves every output as it was.
    EXPECT_FALSE(m_node.GetNodePuzzle("missing", &label, &number, &data, &extra));
    EXPECT_EQ(label, "clock");
}

TEST_F(NodeInfoTest, RowsReadTheirCellsAndMissingCellsStayEmpty) {
    // The first row's text cell is quoted, with doubled quotes standing for one quote character.
    // Its position cell holds x and y separated by a space, and its last cell, 0, yields no
    // script.
    UseTables({{"dialogue", "dialogue\n"
                            "c01\tl1\tMara\t\"Say \"\"hi\"\"\"\t120 340\t1.5\t4\t0\n"
                            "c01\tl2\tMara\tShort\n" // too few cells: the rest stays empty
                            "c01\tl3\tMara\tGo\t50\t0\t1\tscene change x_y\n"
                            "\n"
                            "c01\tl4\tMara\tafter the end of the table\t0\t0\t1\n"},
               {"tutorial", "tutorial\ninv\t2\t-1 -1\tDrag it\t10\t20\t30\t40\nmap\t-1\t300 200\tLook\n"
                            "the_lantern_beside_the_cellar_door_left\t-1\t0 0\tA long key\n"},
               {"tasks", "tasks\nFind the key\ttag a\ttag b\t0\nOpen it\ttag c\ttag d\tMore text\n"}});
    m_node.LoadNode();

    // Only three rows load, because the blank line ends the table and l4 after it is ignored.
    ASSERT_EQ(m_node.m_dialogue.size(), 3u);
    const DialogueLine& first = *m_node.m_dialogue[0];
    EXPECT_STREQ(first.conversationId, "c01");
    EXPECT_EQ(first.text, "Say \"hi\"");
    EXPECT_EQ(first.x, 120);
    EXPECT_EQ(first.y, 340);
    EXPECT_FLOAT_EQ(first.start, 1.5f);
    EXPECT_FLOAT_EQ(first.end, 4.0f);
    EXPECT_FALSE(first.script.has_value());
    EXPECT_EQ(m_node.m_dialogue[1]->text, "Short");
    EXPECT_EQ(m_node.m_dialogue[1]->x, 0);
    EXPECT_FALSE(m_node.m_dialogue[1]->script.has_value());
    // l3's position cell holds only 50, so y stays 0.
    EXPECT_EQ(m_node.m_dialogue[2]->y, 0);
    EXPECT_EQ(m_node.m_dialogue[2]->script, "scene change x_y");

    // A tutorial row with four numbers after its text gets a target rect. The -1 arrow and the
    // "300 200" position are read as written.
    ASSERT_EQ(m_node.m_tutorial.size(), 3u);
    EXPECT_TRUE(m_node.m_tutorial[0]->hasTarget);
    EXPECT_EQ(m_node.m_tutorial[0]->target.right, 30);
    EXPECT_EQ(m_node.m_tutorial[0]->x, -1);
    EXPECT_EQ(m_node.m_tutorial[0]->y, -1);
    EXPECT_FALSE(m_node.m_tutorial[1]->hasTarget);
    EXPECT_EQ(m_node.m_tutorial[1]->arrow, -1);
    EXPECT_EQ(m_node.m_tutorial[1]->y, 200);
    EXPECT_EQ(m_node.m_tutorial[2]->key, "the_lantern_beside_the_cellar_door_left")
        << "a long key is kept whole";

    // A task whose fourth cell is 0 has no details. Any other text in that cell is kept as the
    // details.
    ASSERT_EQ(m_node.m_tasks.size(), 2u);
    EXPECT_EQ(m_node.m_tasks[0]->hasDetails, 0);
    EXPECT_EQ(m_node.m_tasks[1]->hasDetails, 1);
    EXPECT_EQ(m_node.m_tasks[1]->details, "More text");
    EXPECT_EQ(m_node.m_tasks[1]->hideCondition, "tag d");
}

TEST_F(NodeInfoTest, SubtitlesAreAppendedOnceUntilTheNodeIsCleared) {
    UseTables(
        {{"dialogue", "dialogue\nc01\tl1\tMara\tHello\t0\t0\t1\n"},
         {"intro", "m1\t1\tNarrator\tLong ago\t0\t0.5\t2\nm1\t2\tNarrator\tThe end\tfade out\t2\t3\n"}});
    m_node.LoadNode();
    m_node.LoadSubtitles("intro");
    m_node.LoadSubtitles("INTRO");
    // The second load, by the same name in another case, appends nothing. The intro rows sit after
    // the node's one dialogue row.
    ASSERT_EQ(m_node.m_dialogue.size(), 3u);
    EXPECT_EQ(m_node.m_dialogue[1]->text, "Long ago");
    EXPECT_FALSE(m_node.m_dialogue[1]->script.has_value());
    EXPECT_EQ(m_node.m_dialogue[2]->script, "fade out");
    EXPECT_FLOAT_EQ(m_node.m_dialogue[2]->start, 2.0f);
    EXPECT_EQ(m_node.m_dialogue[2]->x, 0);

    // A box showing a row lets go of it before the rows are freed; drawing it afterwards reads nothing
    // freed (the sanitizer build would see it).
    CDialogue box(false);
    ASSERT_TRUE(box.Start("c01", false, 0));
    ASSERT_NE(box.GetCurrentLine(), nullptr);
    m_node.LoadNode();
    // Reloading clears the node first, which stops the box and drops its current line before the
    // rows are freed.
    EXPECT_FALSE(box.IsActive());
    EXPECT_EQ(box.GetCurrentLine(), nullptr);
    box.Update(0.1f);
    box.Render();
    m_node.LoadSubtitles("intro");
    // After the reload the intro can be appended again, giving one dialogue row plus two subtitle
    // rows.
    EXPECT_EQ(m_node.m_dialogue.size(), 3u);
}

// The bar's items go with the node, and so does the journal's page art: the journal frees what it left
// on the rows.
TEST_F(NodeInfoTest, ClearingTheNodeEmptiesTheBarAndFreesLeftPageSprites) {
    UseTables({{"inventory", "inventory\n0\tlamp\tA lamp\n"}, {"journal", "journal\npage\t1\n"}});
    FakeTextures textures;
    textures.Add("page.png", 16, 16);
    m_node.LoadNode();
    ASSERT_EQ(m_bar.Items().size(), 1u);
    CJournal journal;
    // The sprite is handed to the journal entry, and the test never deletes it. Clearing the node
    // must release it, bringing the texture's reference count to 0.
    auto* sprite = new CObjSprite();
    sprite->Load("page.png");
    m_node.m_journal[0]->pageSprite = sprite;
    ASSERT_EQ(textures.RefCount("page.png"), 1);
    m_node.ClearNode();
    EXPECT_TRUE(m_bar.Items().empty());
    EXPECT_EQ(textures.RefCount("page.png"), 0);
    EXPECT_TRUE(m_node.m_journal.empty());
}

} // namespace
