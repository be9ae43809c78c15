#include "support/SceneManagerWorld.h"

#include "support/ObjectWriter.h"

#include "game/JournalMap.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const char kLockArt[] = "map\\locked.png";
const char kTaskArt[] = "map\\task.png";
const char kMarkerArt[] = "map\\pulse_here.png";
const char kBarnArt[] = "farm\\barn_door.png";

std::vector<uint8_t> Sprite(const char* name, float x, float y) {
    ObjectRecord record;
    record.name = name;
    record.x = x;
    record.y = y;
    record.z = 100;
    return ObjectWriter::Sprite(record);
}

std::vector<uint8_t> Spot(const char* label, int left, int top) {
    ObjectRecord record;
    record.name = std::string("spot_") + label;
    record.label = label;
    record.z = 100;
    record.left = left;
    record.top = top;
    record.right = left + 100;
    record.bottom = top + 60;
    return ObjectWriter::HotSpot(record);
}

// Loads of pictures while the map screen reads a location's scene file.
class WatchingTextures : public ITextureSource {
public:
    explicit WatchingTextures(ITextureSource* inner) : m_inner(inner), m_previous(g_pTextureSource) {
        g_pTextureSource = this;
    }
    ~WatchingTextures() override { g_pTextureSource = m_previous; }
    TextureRecord* Load(const char* path) override {
        loads.emplace_back(path);
        return m_inner->Load(path);
    }
    void Release(TextureRecord* record) override { m_inner->Release(record); }
    bool LockPixels(TextureRecord* record, const uint8_t** bits, int* pitch) override {
        return m_inner->LockPixels(record, bits, pitch);
    }
    void UnlockPixels(TextureRecord* record) override { m_inner->UnlockPixels(record); }

    std::vector<std::string> loads;

private:
    ITextureSource* m_inner;
    ITextureSource* m_previous;
};

class MapScreenTest : public ::testing::Test {
protected:
    MapScreenTest() {
        world.textures.Add(kLockArt, 20, 10);
        world.textures.Add(kTaskArt, 30, 10);
        world.textures.Add(kMarkerArt, 40, 20);
        world.textures.Add(kBarnArt, 10, 10);
        for (const char* tag : {"barn_open", "barn_hint", "field_task", "tut_map"})
            world.AddTag(tag, 0);
        SceneWriter map;
        map.Show(0).Puzz("map");
        for (const char* art : {kLockArt, kTaskArt, kMarkerArt})
            map.Object(Sprite(art, 0, 0));
        map.Object(Spot("farm_barn", 100, 100))
            .Object(Spot("farm_field", 300, 100))
            .Object(Spot("mine_shaft", 500, 100))
            .Object(Spot("nowhere", 700, 100));
        world.AddScene("map_world", map.Done().Bytes());
        // The barn's scene: art and a hot spot to step over before its hints.
        world.AddScene("farm_barn", SceneWriter()
                                        .Scen("scenes\\farm\\farm_barn.kvi")
                                        .Show(1)
                                        .Musc({{"1", "sounds\\barn.ogg"}})
                                        .Object(Sprite(kBarnArt, 5, 5))
                                        .Object(Spot("door", 0, 0))
                                        .Evnt({{"1", "say hello"}})
                                        .Hint({{"", "hint empty"}, {"tag barn_hint", "hint door"}})
                                        .Done()
                                        .Bytes());
        for (const char* place : {"farm_hayloft", "town_square"})
            world.AddScene(place,
                           SceneWriter().Scen(SceneManagerWorld::ScenePath(place)).Show(1).Done().Bytes());
        // Fragments start with "0", which is no fragment; field 3 of the field's row is empty, so
        // its task condition moves up to be its unlock condition.
        // A scene file cut inside the condition of its holding hint.
        std::vector<uint8_t> cut = SceneWriter().Show(1).Hint({{"tag barn_hint", "hint x"}}).Bytes();
        cut.resize(cut.size() - 12);
        world.AddScene("cave_cut", cut);
        // A chunk this reader does not know, whose data happens to hold a holding hint's bytes.
        const std::vector<uint8_t> hint = SceneWriter().Hint({{"tag barn_hint", "hint x"}}).Bytes();
        SceneWriter odd;
        odd.Show(1).Raw().PutTag("XTRA");
        for (uint8_t byte : hint)
            odd.Raw().Byte(byte);
        world.AddScene("cave_odd", odd.Done().Bytes());
        world.AddFile("text\\map.txt", "farm_barn\ttag barn_open\t0 hayloft\t0\n"
                                       "farm_field\t\ttag field_task\n"
                                       "mine_shaft\n"
                                       "\n"
                                       "after_end\t1\n");
        world.Mount();
    }

    CJournalMap* OpenMap(const char* from) {
        while (world.scenes->GetSceneCount() > 0) {
            world.scenes->CloseScene();
            world.scenes->Update(1); // let the closed scenes fade out and go
        }
        if (!world.Open(from))
            return nullptr;
        CScene* scene = world.Open("map_world");
        return scene ? dynamic_cast<CJournalMap*>(scene->GetPuzzle()) : nullptr;
    }

    // The stamp drawn on each hot spot by its left edge: "lock", "task" or nothing.
    std::map<int, std::string> Stamps(CJournalMap& map) {
        world.device.Clear();
        map.Render();
        std::map<int, std::string> stamps;
        for (const DrawCall& call : world.device.Draws()) {
            if (call.texture == kLockArt)
                stamps[int(call.X()) - 40] = "lock"; // 20 wide in a 100 wide spot
            else if (call.texture == kTaskArt)
                stamps[int(call.X()) - 35] = "task";
            EXPECT_EQ(call.Y(), 125);
        }
        return stamps;
    }

    SceneManagerWorld world;
};

TEST_F(MapScreenTest, LocationsAreLockedUntilTheirConditionAndShowTasksOfTheirSceneFile) {
    CJournalMap* map = OpenMap("town_square");
    ASSERT_NE(map, nullptr);
    // The field's moved-up unlock condition, "tag field_task", does not hold yet.
    EXPECT_EQ(Stamps(*map),
              (std::map<int, std::string>{{100, "lock"}, {300, "lock"}, {500, "lock"}, {700, "lock"}}));
    EXPECT_EQ(map->GetLocations().size(), 3u);

    world.node.SetNodeTag("barn_open", 1);
    world.node.SetNodeTag("field_task", 1);
    map = OpenMap("town_square");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Stamps(*map), (std::map<int, std::string>{{500, "lock"}, {700, "lock"}}));

    world.node.SetNodeTag("barn_hint", 1);
    WatchingTextures watching(&world.textures);
    map = OpenMap("town_square");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Stamps(*map), (std::map<int, std::string>{{100, "task"}, {500, "lock"}, {700, "lock"}}));
    EXPECT_TRUE(map->HasTask("FARM_BARN"));
    EXPECT_FALSE(map->IsLocked("Farm_Field"));
    EXPECT_TRUE(map->IsLocked("no_such_place"));
    // The barn's scene file was read for its hints without loading its art, and the flag is down again.
    for (const std::string& path : watching.loads)
        EXPECT_NE(path, kBarnArt);
    EXPECT_FALSE(g_bDataOnlyLoad);
}

TEST_F(MapScreenTest, MarkerSitsOnThePlayersLocationWhichGetsNoStamp) {
    world.node.SetNodeTag("barn_open", 1);
    world.node.SetNodeTag("barn_hint", 1);
    CJournalMap* map = OpenMap("farm_hayloft"); // its path holds the barn's second fragment
    ASSERT_NE(map, nullptr);
    CObj* marker = map->GetMarker();
    ASSERT_NE(marker, nullptr);
    marker->Update(0.1f);
    EXPECT_EQ(marker->m_vPos.x, 100 + (100 - 40) / 2);
    EXPECT_EQ(marker->m_vPos.y, 100 + (60 - 20) / 2);
    EXPECT_EQ(Stamps(*map), (std::map<int, std::string>{{300, "lock"}, {500, "lock"}, {700, "lock"}}));

    world.node.SetNodeTag("barn_open", 0); // the player's location counts as unlocked all the same
    map = OpenMap("farm_hayloft");
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->IsLocked("farm_barn"));
}

TEST_F(MapScreenTest, MapTutorialRunsOnlyTheFirstTime) {
    ASSERT_NE(OpenMap("town_square"), nullptr);
    world.Drain();
    ASSERT_NE(OpenMap("town_square"), nullptr);
    world.Drain();
    const std::vector<std::string> ran = world.Ran();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "tutorial map"), 1);
    EXPECT_EQ(world.Tag("tut_map"), 1);
}

TEST_F(MapScreenTest, WithoutALocationTableEveryLabelledSpotIsLocked) {
    SceneManagerWorld bare;
    bare.textures.Add(kLockArt, 20, 10);
    SceneWriter map;
    map.Show(0).Puzz("map").Object(Sprite(kLockArt, 0, 0)).Object(Spot("farm_barn", 100, 100));
    bare.AddScene("map_world", map.Done().Bytes());
    bare.AddScene("town_square", SceneWriter().Show(1).Done().Bytes());
    bare.Mount();
    ASSERT_NE(bare.Open("town_square"), nullptr);
    CScene* scene = bare.Open("map_world");
    ASSERT_NE(scene, nullptr);
    bare.device.Clear();
    scene->GetPuzzle()->Render();
    ASSERT_EQ(bare.device.DrawnTextures(), std::vector<std::string>{kLockArt});
}

// The scan stops at a chunk it does not know: what follows may be that chunk's data, not chunks.
TEST_F(MapScreenTest, AMissingCutOrUnreadableSceneFileHasNoTask) {
    world.node.SetNodeTag("barn_hint", 1);
    MapLocation location;
    for (const char* name : {"cave_deep", "cave_cut", "cave_odd"}) {
        SCOPED_TRACE(name);
        std::snprintf(location.name, sizeof location.name, "%s", name);
        EXPECT_FALSE(CJournalMap::SceneHasActiveHint(location));
    }
    std::snprintf(location.name, sizeof location.name, "%s", "farm_barn");
    EXPECT_TRUE(CJournalMap::SceneHasActiveHint(location));
}

} // namespace
