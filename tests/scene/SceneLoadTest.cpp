/*
 * These tests build scene files byte by byte with SceneWriter and ObjectWriter, mount them in a
 * SceneTestWorld and check what CScene::Load reads back. They fix the chunk layout against golden
 * bytes and show how the reader treats unknown tags, repeated chunks, over-long texts and a full
 * object table. They check that a cut file fails like a missing one and keeps no picture. They
 * also cover timer specs, the centring of small background art, and building the overlay puzzle
 * from the PUZZ spec.
 */
#include "support/SceneTestWorld.h"

#include "core/FileStream.h"
#include "game/AppInventory.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"
#include "support/ObjectWriter.h"
#include "support/SampleGameCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture whose world is fresh for each test; LoadScene writes one scene into it and mounts it
// before loading.
class SceneLoadTest : public ::testing::Test {
protected:
    // Loads bytes as the file of the scene room_hall.
    std::unique_ptr<CScene> LoadScene(const Bytes& bytes, const std::string& name = "room_hall") {
        // The scene is added before Mount so that it is part of what gets mounted.
        world.AddScene(name, bytes);
        world.Mount();
        auto scene = std::make_unique<CScene>();
        // EXPECT rather than ASSERT: gtest's ASSERT macros need a void function, and this one
        // returns the scene.
        EXPECT_TRUE(scene->Load(SceneTestWorld::ScenePath(name).c_str()));
        return scene;
    }

    // Only name and depth are set; every other field of the record keeps its default.
    static ObjectRecord Named(const char* name, float z = 0) {
        ObjectRecord record;
        record.name = name;
        record.z = z;
        return record;
    }

    SceneTestWorld world;
};

TEST_F(SceneLoadTest, GoldenBytesOfSceneChunks) {
    SceneWriter writer;
    writer.Show(0).Puzz("ui_ok").Evnt({{"1", "x"}}).Done();

    // Tags are stored byte-reversed ('SHOW' as 'WOHS'), and the SHOW value is a 16-bit
    // little-endian 0. PUZZ text fills a fixed 32-byte field: 5 bytes for "ui_ok" plus 27 zeros.
    Bytes expected = {'W', 'O', 'H', 'S', 0x00, 0x00, 'Z', 'Z', 'U', 'P', 'u', 'i', '_', 'o', 'k'};
    expected.insert(expected.end(), 27, 0); // the rest of the 32-byte field
    // EVNT holds a 16-bit pair count (1), then each string as a 16-bit length that counts its NUL
    // (2 for "1") followed by the bytes and the NUL.
    const Bytes events = {'T', 'N', 'V', 'E', 0x01, 0x00, 0x02, 0x00, '1', 0x00, 0x02, 0x00, 'x', 0x00};
    expected.insert(expected.end(), events.begin(), events.end());
    const Bytes done = {'E', 'N', 'O', 'D'};
    expected.insert(expected.end(), done.begin(), done.end());
    ASSERT_EQ(writer.Bytes(), expected);

    auto scene = LoadScene(expected);
    EXPECT_FALSE(scene->ShowsInventory());
    EXPECT_STREQ(scene->GetPuzzleSpec(), "ui_ok");
    ASSERT_EQ(scene->GetEnterList().size(), 1u);
    EXPECT_EQ(scene->GetEnterList()[0].condition, "1");
    EXPECT_EQ(scene->GetEnterList()[0].value, "x");
}

// Object records may sit between other chunks. A second MUSC adds to the list built by the first
// instead of replacing it, so the music list holds 2 entries.
TEST_F(SceneLoadTest, EveryChunkLoadsBackAndRepeatsAppend) {
    SceneWriter writer;
    writer.Scen("somewhere\\else.kvi")
        .Puzz("puz_clock")
        .Prev("room_yard")
        .Scrl(1) // a panel scene is not centred, so positions stay as written
        .Load(1)
        .Object(ObjectWriter::Sprite(Named("first", 10)))
        .Musc({{"1", "sounds\\wind.ogg"}})
        .Evnt({{"!1", "say no"}, {"1", "say yes"}})
        .Hint({{"1", "hint this"}})
        .Skip({{"interval 10 5", "say tick"}})
        .Object(ObjectWriter::Sprite(Named("second", 20)))
        .Musc({{"", "sounds\\rain.ogg"}})
        .Show(0)
        .Done()
        .Show(1); // after 'DONE': not read

    auto scene = LoadScene(writer.Bytes());
    // The path is the one the file was loaded from, not the text of its SCEN chunk.
    EXPECT_EQ(std::string(scene->GetPath()), SceneTestWorld::ScenePath("room_hall"));
    EXPECT_STREQ(scene->GetPuzzleSpec(), "puz_clock");
    EXPECT_STREQ(scene->GetPrevious(), "room_yard");
    EXPECT_TRUE(scene->IsPanel());
    EXPECT_TRUE(scene->HasDimLayer());
    // The SHOW 0 before DONE decides this; the SHOW 1 written after DONE is never read.
    EXPECT_FALSE(scene->ShowsInventory());
    ASSERT_EQ(scene->GetMusicList().size(), 2u);
    EXPECT_EQ(scene->GetMusicList()[1].value, "sounds\\rain.ogg");
    ASSERT_EQ(scene->GetEnterList().size(), 2u);
    EXPECT_EQ(scene->GetEnterList()[1].value, "say yes");
    ASSERT_EQ(scene->GetHintList().size(), 1u);
    ASSERT_EQ(scene->GetTimers().size(), 1u);
    // The skip pair's condition "interval 10 5" becomes a timer with a 10 s period plus up to 5 s
    // random extra.
    EXPECT_FLOAT_EQ(scene->GetTimers()[0].interval, 10);
    EXPECT_FLOAT_EQ(scene->GetTimers()[0].randomExtra, 5);
    EXPECT_EQ(scene->GetTimers()[0].script, "say tick");
    ASSERT_EQ(scene->GetObjects()->Count(), 2);
    EXPECT_STREQ(scene->GetObjects()->Objects()[0]->GetName(), "first");
    EXPECT_STREQ(scene->GetObjects()->Objects()[1]->GetName(), "second");
    EXPECT_FLOAT_EQ(scene->GetObjects()->Objects()[1]->m_vPos.z, 20);
}

// With no SCEN chunk the path stays empty even though the file loads.
TEST_F(SceneLoadTest, FileWithoutSceneChunkKeepsNoPath) {
    auto scene = LoadScene(SceneWriter().Show(0).Done().Bytes());
    EXPECT_STREQ(scene->GetPath(), "");
}

// A failed load still leaves an object table, empty, and a null path loads as an empty scene and
// reports success.
TEST_F(SceneLoadTest, MissingFileFailsWithAnEmptyTable) {
    world.Mount();
    CScene scene;
    EXPECT_FALSE(scene.Load("scenes\\room\\room_none.kvi"));
    ASSERT_NE(scene.GetObjects(), nullptr);
    EXPECT_EQ(scene.GetObjects()->Count(), 0);
    EXPECT_TRUE(scene.Load(nullptr));
}

// Files that hold what the reader does not know, but end with their end marker: the unknown is stepped over
// and the rest loads.
TEST_F(SceneLoadTest, OddButWholeFilesLoad) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool show;
        size_t enterPairs;
    };
    // Unknown tag JUNK followed by SHOW 0: only the four tag bytes are skipped, so SHOW is read
    // next and gives false.
    SceneWriter unknown;
    unknown.Raw().PutTag("JUNK");
    unknown.Show(0);
    SceneWriter negative;
    // Count -3 reads as zero pairs and consumes no pair bytes, so the SHOW that follows is still
    // found.
    negative.Raw().PutTag("EVNT").Int16(-3);
    negative.Show(0);
    const Case cases[] = {
        {"unknown tag is skipped by its four bytes", unknown.Done().Bytes(), false, 0},
        {"negative count reads empty", negative.Done().Bytes(), false, 0},
        {"nothing but DONE", SceneWriter().Done().Bytes(), true, 0},
        {"bytes of no chunk after DONE",
         [] {
             SceneWriter after;
             // After DONE comes an EVNT tag with count 1 and no strings. Read on, it would be a
             // cut chunk, but reading stops at DONE, so the load succeeds with the single earlier
             // pair.
             after.Evnt({{"1", "say a"}}).Done().Raw().PutTag("EVNT").Int16(1);
             return after.Bytes();
         }(),
         true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A separate world for each case, so no case sees another case's mounted file.
        SceneTestWorld local;
        local.AddScene("room_hall", c.bytes);
        local.Mount();
        CScene scene;
        ASSERT_TRUE(scene.Load(SceneTestWorld::ScenePath("room_hall").c_str()));
        // IsReadable must agree with Load on every whole file.
        EXPECT_TRUE(CScene::IsReadable(SceneTestWorld::ScenePath("room_hall").c_str()));
        EXPECT_EQ(scene.ShowsInventory(), c.show);
        EXPECT_EQ(scene.GetEnterList().size(), c.enterPairs);
    }
}

// A file whose data ends inside a chunk or before its end marker is cut: whatever whole chunks it holds are
// only part of the scene (a menu without its buttons, a journal that cannot be left). Like a file with no
// chunk whole, it fails to load as a missing one does, with an empty object table and no picture kept.
TEST_F(SceneLoadTest, ACutFileFailsAsAMissingOneDoes) {
    const Bytes scene = SceneWriter()
                            .Scen(SceneTestWorld::ScenePath("room_hall"))
                            .Show(0)
                            .Object(ObjectWriter::Sprite(Named("door")))
                            .Evnt({{"1", "say a"}, {"1", "say b"}})
                            .Object(ObjectWriter::Sprite(Named("door")))
                            .Done()
                            .Bytes();
    // Keeps the first count bytes of the whole scene, to cut it at chosen points.
    auto first = [&](size_t count) { return Bytes(scene.begin(), scene.begin() + std::ptrdiff_t(count)); };
    Bytes random(64);
    // Fixed seed: the random bytes are the same on every run.
    std::mt19937 generator(7);
    for (uint8_t& byte : random)
        byte = uint8_t(generator());
    SceneWriter junk;
    // Two unknown tags and nothing else: no chunk is whole, so the file fails.
    junk.Raw().PutTag("JUNK").PutTag("JUNK");
    SceneWriter longCount;
    // The count claims 30000 pairs, but only one pair follows.
    longCount.Show(0).Raw().PutTag("EVNT").Int16(30000).String("1").String("say a");
    const Bytes door = ObjectWriter::Sprite(Named("door"));
    // The first record whole, the second cut inside its name: the bytes left of the name, which begin with
    // what reads as a 'SHOW' 0 chunk, are not read as chunks.
    Bytes cutRecord = SceneWriter().Object(door).Object(ObjectWriter::Sprite(Named("WOHS"))).Bytes();
    // Keeps the whole first record plus 26 bytes of the second: its 4-byte tag, 2 more bytes and
    // 20 bytes of its name field.
    cutRecord.resize(door.size() + 4 + 2 + 20);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"zero bytes", {}},
        {"random bytes", random},
        {"tags of no chunk", junk.Bytes()},
        {"a value cut", Bytes({'W', 'O', 'H', 'S', 0x00})},
        {"the first 8 bytes", first(8)},
        // The record's name is whole, its picture loads; the rest of the record is not there.
        {"an object record cut after its name",
         [] {
             Bytes record = ObjectWriter::Sprite(Named("door"));
             // Cut 263 bytes in, just past the name, so the picture named there is loaded before
             // the cut is found.
             record.resize(4 + 2 + 256 + 1);
             return record;
         }()},
        {"cut at half its length", first(scene.size() / 2)},
        {"cut inside the second pair", first(scene.size() - 4 - door.size() - 3)},
        {"whole chunks and no DONE", first(scene.size() - 4)},
        {"cut inside DONE", first(scene.size() - 2)},
        {"a count beyond the data", longCount.Bytes()},
        {"one object record and no DONE", door},
        {"an object record cut after a whole one", cutRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestWorld local;
        // The door picture exists so that its reference count can show the failed load released
        // it.
        local.textures.Add("door", 10, 10);
        local.AddScene("room_hall", c.bytes);
        local.Mount();
        CScene loaded;
        // The check runs before any Load, so it reads the file itself.
        EXPECT_FALSE(CScene::IsReadable(SceneTestWorld::ScenePath("room_hall").c_str()));
        EXPECT_FALSE(loaded.Load(SceneTestWorld::ScenePath("room_hall").c_str()));
        ASSERT_NE(loaded.GetObjects(), nullptr);
        EXPECT_EQ(loaded.GetObjects()->Count(), 0);
        // Zero references: any door picture taken while reading was let go when the load failed.
        EXPECT_EQ(local.textures.RefCount("door"), 0);
    }
}

// The sample game's generator writes every scene whole, up to its end marker: a scene it wrote without one
// would be refused by the game as cut.
TEST(SampleScenes, EveryOneIsWhole) {
    SceneTestWorld world;
    std::vector<std::string> scenes;
    // Walks every pack in the sample game's data folder and keeps each entry whose name ends in
    // ".kvi".
    for (const std::filesystem::directory_entry& pack :
         std::filesystem::directory_iterator(std::filesystem::path(SAMPLE_GAME_DIR) / "data"))
        for (const PackSourceFile& file : ReadPackEntries(ReadFileBytes(pack.path())))
            if (file.name.size() > 4 && file.name.compare(file.name.size() - 4, 4, ".kvi") == 0) {
                world.AddFile(file.name, file.data);
                scenes.push_back(file.name);
            }
    world.Mount();
    // Guards against the test passing with no scene checked at all.
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes)
        EXPECT_TRUE(CScene::IsReadable(scene.c_str())) << scene;
}

// Each text is truncated to its limit, yet all of its bytes are consumed, so the next chunk is
// still read at the right place.
TEST_F(SceneLoadTest, TextsAreBoundedAndTheFileStaysInStep) {
    const std::string longScript(3000, 's');
    SceneWriter writer;
    writer.Raw().PutTag("PUZZ");
    // 32 'p' bytes with no NUL; the reader keeps 31 of them.
    writer.Raw().Bytes(Bytes(32, 'p')); // no NUL in the field
    writer.Hint({{std::string(400, 'c'), longScript}}).Show(0).Done();

    auto scene = LoadScene(writer.Bytes());
    EXPECT_EQ(std::string(scene->GetPuzzleSpec()), std::string(31, 'p'));
    ASSERT_EQ(scene->GetHintList().size(), 1u);
    // 400 condition characters come back as 255, and the 3000-character script as 1023.
    EXPECT_EQ(scene->GetHintList()[0].condition.size(), 255u);
    EXPECT_EQ(scene->GetHintList()[0].value, std::string(1023, 's'));
    EXPECT_FALSE(scene->ShowsInventory()); // read after the cut texts
}

// The file holds one record more than the table takes, then DONE.
TEST_F(SceneLoadTest, FullTableStopsReadingTheFile) {
    SceneWriter writer;
    const Bytes record = ObjectWriter::Sprite(Named("leaf"));
    for (int i = 0; i < CObjManager::kMaxObjects; ++i)
        writer.Object(record);
    // A record whose name holds, four bytes after its tag, what reads as a 'SHOW' 0 chunk.
    writer.Object(ObjectWriter::Sprite(Named("abWOHS")));
    writer.Done();

    auto scene = LoadScene(writer.Bytes());
    EXPECT_EQ(scene->GetObjects()->Count(), CObjManager::kMaxObjects);
    // Reading on would take the record's bytes for tags.
    EXPECT_TRUE(scene->ShowsInventory());
    // The load must also have logged that the table was full.
    bool logged = false;
    for (const std::string& line : world.log.lines)
        logged = logged || line.find("object table full") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Only the exact word "interval" counts, with any spacing around it. Missing numbers read as 0,
// and any other first word (including "intervals") gives 0 and 0.
TEST(SceneTimerSpec, IntervalAndRandomExtra) {
    struct Case {
        const char* spec;
        float interval, extra;
    } const cases[] = {
        {"interval 10 5", 10, 5},        {"interval 3", 3, 0},    {"interval", 0, 0}, {"every 10 5", 0, 0},
        {"  interval  2.5  1", 2.5f, 1}, {"intervals 4 4", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        SceneTimer timer;
        timer.spec = c.spec;
        timer.ParseSpec();
        EXPECT_FLOAT_EQ(timer.interval, c.interval);
        EXPECT_FLOAT_EQ(timer.randomExtra, c.extra);
    }
}

// Each of 200 timers with "interval 10 5" must first fire within [0, 10 + 5] seconds; the 201st,
// "never", parses to a 0 interval.
TEST_F(SceneLoadTest, TimerFirstRunsWithinOnePeriod) {
    CScene scene;
    for (int i = 0; i < 200; ++i)
        scene.AddTimer("interval 10 5", "say tick");
    scene.AddTimer("never", "say tick");
    for (int i = 0; i < 200; ++i) {
        EXPECT_GE(scene.GetTimers()[i].timeLeft, 0);
        EXPECT_LE(scene.GetTimers()[i].timeLeft, 15);
    }
    EXPECT_EQ(scene.GetTimers().back().interval, 0);
}

// Centring of art smaller than the screen.
class SceneCentringTest : public SceneLoadTest {
protected:
    // Loads a scene with a width by height background picture named name at depth z, and a 10 by
    // 10 lamp at (5, 6) with hit box (1, 2, 11, 12) at depth 100.
    std::unique_ptr<CScene> LoadWithBackground(int width, int height, int16_t show,
                                               const char* name = "x_back", float z = -1) {
        world.textures.Add(name, width, height);
        world.textures.Add("lamp", 10, 10);
        ObjectRecord lamp = Named("lamp", 100);
        lamp.x = 5;
        lamp.y = 6;
        lamp.left = 1;
        lamp.top = 2;
        lamp.right = 11;
        lamp.bottom = 12;
        return LoadScene(SceneWriter()
                             .Show(show)
                             .Object(ObjectWriter::Sprite(Named(name, z)))
                             .Object(ObjectWriter::Sprite(lamp))
                             .Done()
                             .Bytes());
    }
    // The lamp is the second record written, so it sits at index 1.
    static CObj* Lamp(CScene& scene) { return scene.GetObjects()->Objects()[1]; }
};

// 800 by 600 art on the 1366 by 768 screen moves by (1366 - 800) / 2 = 283 across and (768 - 600)
// / 2 = 84 down; with SHOW 1 it is then lifted 62.
TEST_F(SceneCentringTest, SmallArtIsCentredAboveTheBar) {
    auto scene = LoadWithBackground(800, 600, 1);
    EXPECT_TRUE(scene->HasDimLayer());
    CObj* lamp = Lamp(*scene);
    EXPECT_FLOAT_EQ(lamp->m_vPos.x, 5 + 283);
    EXPECT_FLOAT_EQ(lamp->m_vPos.y, 6 + 84 - 62);
    EXPECT_EQ(lamp->m_rcHit.left, 1 + 283);
    EXPECT_EQ(lamp->m_rcHit.top, 2 + 84 - 62);
}

// The game's bar, whose background art is 100 pixels high: art above it is lifted by half of that.
TEST_F(SceneCentringTest, BarArtSetsTheLift) {
    // The bar's scene file carries a 750 by 100 picture, so CAppInventory reports a background
    // height of 100 and the lift becomes 100 / 2 = 50.
    world.textures.Add("interface\\uibar.png", 750, 100);
    world.AddFile(
        "interface\\uibar.kvi",
        SceneWriter().Scrl(1).Object(ObjectWriter::Sprite(Named("interface\\uibar.png"))).Done().Bytes());
    world.Mount();
    CAppInventory bar;
    ASSERT_EQ(bar.GetBackgroundHeight(), 100);
    auto scene = LoadWithBackground(800, 600, 1);
    EXPECT_FLOAT_EQ(Lamp(*scene)->m_vPos.y, 6 + 84 - 50);
}

// SHOW 0 centres by 84 down with no lift.
TEST_F(SceneCentringTest, NoBarNoLift) {
    auto scene = LoadWithBackground(800, 600, 0);
    EXPECT_FLOAT_EQ(Lamp(*scene)->m_vPos.y, 6 + 84);
}

// Art as wide as the screen (1366), as high as it (768), with no picture, or named "_back" but at
// depth 0 is left where it is written.
TEST_F(SceneCentringTest, ScreenWideOrMissingArtIsNotCentred) {
    struct Case {
        const char* what;
        int width, height;
        const char* name;
        float z;
    } const cases[] = {
        {"full width", 1366, 600, "x_back", -1},
        {"full height", 800, 768, "x_back", -1},
        {"picture missing", 0, 0, "x_back", -1},
        {"'_back' not below depth 0 and no 'background'", 800, 600, "x_back", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestWorld local;
        // Width 0 adds no texture: that is the missing-picture case.
        if (c.width)
            local.textures.Add(c.name, c.width, c.height);
        ObjectRecord lamp = Named("lamp", 100);
        lamp.x = 5;
        local.AddScene("room_hall", SceneWriter()
                                        .Object(ObjectWriter::Sprite(Named(c.name, c.z)))
                                        .Object(ObjectWriter::Sprite(lamp))
                                        .Done()
                                        .Bytes());
        local.Mount();
        CScene scene;
        scene.Load(SceneTestWorld::ScenePath("room_hall").c_str());
        EXPECT_FALSE(scene.HasDimLayer());
        EXPECT_FLOAT_EQ(scene.GetObjects()->Objects()[1]->m_vPos.x, 5);
    }
}

// With no "_back" layer, a "background" picture at depth 0 is used: 1000 by 700 gives (1366 -
// 1000) / 2 = 183 and (768 - 700) / 2 = 34.
TEST_F(SceneCentringTest, BackgroundByNameWhenNoBackLayer) {
    auto scene = LoadWithBackground(1000, 700, 0, "hall_background", 0);
    EXPECT_FLOAT_EQ(Lamp(*scene)->m_vPos.x, 5 + 183);
    EXPECT_FLOAT_EQ(Lamp(*scene)->m_vPos.y, 6 + 34);
}

// The overlay screen a scene builds from its spec.
class ScenePuzzleTest : public SceneLoadTest {
protected:
    // Loads a scene with the given PUZZ spec, then builds its puzzle.
    std::unique_ptr<CScene> SceneWithSpec(const std::string& spec) {
        auto scene = LoadScene(SceneWriter().Show(0).Puzz(spec).Done().Bytes());
        scene->CreatePuzzle();
        return scene;
    }
};

// Each %d becomes the node (3). For puz_hog and PUZZLE_HOG specs the name is the next word. Other
// conversions such as %s, %n and %x are copied as written.
TEST_F(ScenePuzzleTest, NamesFromTheSpec) {
    world.state->SetNode(3);
    struct Case {
        const char* spec;
        const char* name;
    } const cases[] = {
        {"ui_ok", "ui_ok"},
        {"puz_hog hog_node%d_1 x y", "hog_node3_1"},
        {"PUZZLE_HOG hog_a", "hog_a"},
        {"puz_%d_%d", "puz_3_3"},
        // Data is never a format: other conversions stay as written.
        {"puz_%s%n%x", "puz_%s%n%x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        // Each case mounts its own world and sets its own node.
        SceneTestWorld local;
        local.state->SetNode(3);
        local.AddScene("room_hall", SceneWriter().Puzz(c.spec).Done().Bytes());
        local.Mount();
        CScene scene;
        scene.Load(SceneTestWorld::ScenePath("room_hall").c_str());
        scene.CreatePuzzle();
        ASSERT_NE(scene.GetPuzzle(), nullptr);
        EXPECT_STREQ(scene.GetPuzzle()->GetName(), c.name);
        EXPECT_EQ(scene.GetPuzzle()->GetOwnerScene(), &scene);
    }
}

// The factory is found for "UI_OK" although registered as "ui_ok", and a second CreatePuzzle does
// not call it again.
TEST_F(ScenePuzzleTest, RegisteredClassIsBuiltOnce) {
    struct Ok : CPuzzle {};
    // Static, so that the capture-less lambda can count the builds.
    static int built = 0;
    CScene::RegisterPuzzle("ui_ok", [] { return static_cast<CPuzzle*>((++built, new Ok())); });
    auto scene = SceneWithSpec("UI_OK");
    EXPECT_NE(dynamic_cast<Ok*>(scene->GetPuzzle()), nullptr);
    scene->CreatePuzzle();
    EXPECT_EQ(built, 1);
    // Unregistering keeps later tests from getting the Ok class.
    CScene::RegisterPuzzle("ui_ok", nullptr);
}

// A spec that is empty or only spaces builds no puzzle.
TEST_F(ScenePuzzleTest, EmptySpecBuildsNothing) {
    EXPECT_EQ(SceneWithSpec("")->GetPuzzle(), nullptr);
    EXPECT_EQ(SceneWithSpec("   ")->GetPuzzle(), nullptr);
}

} // namespace
