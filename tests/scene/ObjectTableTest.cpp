/*
 * Tests the scene's object table and how it creates, caps, finds, sorts, picks, destroys and loads
 * objects. Objects come from a factory keyed by a four-byte tag, and the table holds at most 1000
 * of them. Add, Named and Concat build objects and serialized records for the tests. The
 * ObjectFileTest fixture puts those bytes into a pack in a temporary game folder and loads the
 * packs into the file cache, so Serve has to run before LoadObjects can read "objects\\test.kvo".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "scene/Obj.h"
#include "scene/ObjItem.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "support/FakeTextures.h"
#include "support/MemoryStream.h"
#include "support/ObjectWriter.h"
#include "support/PackWriter.h"
#include "support/TestGameFolder.h"

namespace {

// Creates an object through the table's factory, then names it, sets its z depth and shows it, so
// that the find and pick tests work on a visible object at a known depth.
CObj* Add(CObjManager& table, int32_t tag, const char* name, float depth = 0) {
    CObj* object = table.CreateObject(tag);
    EXPECT_NE(object, nullptr);
    std::snprintf(object->m_szName, sizeof object->m_szName, "%s", name);
    object->m_vPos.z = depth;
    object->Show();
    return object;
}

// Builds a record with only its name and group id set, leaving every other field at the record's
// default; group 0 is the ungrouped case.
ObjectRecord Named(const char* name, int16_t group = 0) {
    ObjectRecord record;
    record.name = name;
    record.groupId = group;
    return record;
}

// Joins serialized records end to end into one file image, keeping the order given.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> bytes;
    for (const auto& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// An object file served from a pack of a temporary game folder.
class ObjectFileTest : public ::testing::Test {
protected:
    // Stores the bytes as objects\\test.kvo in a new pack, then reloads the cache's packs so the
    // path can be opened.
    void Serve(const std::vector<uint8_t>& bytes) {
        folder.AddPack("objects.pak", PackWriter().Add("objects\\test.kvo", bytes));
        cache.LoadPacks();
    }
    // Collects object names in table order, so tests can compare against the expected order after
    // loads and removals.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (CObj* object : table.Objects())
            names.push_back(object->GetName());
        return names;
    }

    TestGameFolder folder;
    CFileCache cache;
    CObjManager table;
};

} // namespace

// Each of the four known tags gives an object with that tag, appended at the end of the table.
// Unknown tags, including 0, give null and add nothing, so the count ends at 4.
TEST(ObjectTable, FactoryBuildsTheKnownTags) {
    CObjManager table;
    for (int32_t tag : {ObjTag::Sprite, ObjTag::Path, ObjTag::HotSpot, ObjTag::Item}) {
        CObj* object = table.CreateObject(tag);
        ASSERT_NE(object, nullptr) << std::hex << tag;
        EXPECT_EQ(object->GetTag(), tag);
        EXPECT_EQ(table.Objects().back(), object);
    }
    for (int32_t tag : {ByteWriter::Tag("CNFR"), ByteWriter::Tag("SPRT"), 0})
        EXPECT_EQ(table.CreateObject(tag), nullptr);
    EXPECT_EQ(table.Count(), 4);
}

TEST(ObjectTable, HoldsAtMostAThousandObjects) {
    std::vector<std::string> log;
    // The sink captures the local vector by reference, so it is reset at the end; otherwise later
    // logging would write into a destroyed vector.
    SetDebugLogSink([&](const std::string& line) { log.push_back(line); });
    CObjManager table;
    // The first 1000 creations succeed without logging anything. The 1001st fails, logs exactly
    // one critical line and leaves the count at 1000.
    for (int i = 0; i < 1000; ++i)
        ASSERT_NE(table.CreateObject(ObjTag::Sprite), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(table.IsFull());
    EXPECT_EQ(table.CreateObject(ObjTag::Sprite), nullptr);
    EXPECT_EQ(table.Count(), 1000);
    EXPECT_EQ(log, std::vector<std::string>{"CRITICAL ERROR - Max objects per scene exceeded"});
    SetDebugLogSink(nullptr);
}

TEST(ObjectTable, FindByNameThenLabel) {
    CObjManager table;
    CObj* door1 = Add(table, ObjTag::Sprite, "Door1");
    CObj* reddoor = Add(table, ObjTag::HotSpot, "reddoor");
    CObj* lamp = Add(table, ObjTag::Sprite, "lamp");
    lamp->m_defaultLabel = "door";
    char text[] = "DOOR";

    // The text matches any object whose name contains it, ignoring case: "Door1" is match 0 and
    // "reddoor" is match 1. The caller's buffer stays "DOOR" even though the stored names are
    // lowered.
    EXPECT_EQ(table.FindObject(text, 0, 0), door1);
    EXPECT_EQ(table.FindObject(text, 1, 0), reddoor);
    // The name pass has two matches; the label pass counts from 0 again, so n = 2 finds nothing.
    EXPECT_EQ(table.FindObject(text, 2, 0), nullptr);
    EXPECT_STREQ(text, "DOOR");
    EXPECT_STREQ(door1->GetName(), "door1"); // the objects' own names are lowered

    // When a tag is given, only objects of that tag are counted, so the hot spot becomes match 0;
    // there is no Path object, so that search finds nothing.
    EXPECT_EQ(table.FindObject("Door", 0, ObjTag::HotSpot), reddoor);
    EXPECT_EQ(table.FindObject("door", 0, ObjTag::Path), nullptr);
}

TEST(ObjectTable, LookupsByLabelAndTag) {
    CObjManager table;
    CObj* a = Add(table, ObjTag::Sprite, "a");
    CObj* b = Add(table, ObjTag::Item, "b");
    CObj* c = Add(table, ObjTag::Item, "c");
    b->m_defaultLabel = "Coin";
    c->m_defaultLabel = "coin";
    // Labels compare without regard to case, and n counts label matches in table order ("Coin"
    // first, then "coin"). An empty label finds nothing.
    EXPECT_EQ(table.FindObjectByLabel("COIN", 0), b);
    EXPECT_EQ(table.FindObjectByLabel("coin", 1), c);
    EXPECT_EQ(table.FindObjectByLabel("coin", 2), nullptr);
    EXPECT_EQ(table.FindObjectByLabel("", 0), nullptr);
    EXPECT_EQ(table.FindObjectByTag(ObjTag::Item, 1), c);
    EXPECT_EQ(table.FindObjectByTag(ObjTag::Sprite, 0), a);
    EXPECT_EQ(table.FindObjectByTag(ObjTag::Path, 0), nullptr);
}

// Sorts by ascending z, and the two objects at z 5 keep their input order (a before c). The result
// is d(-3), b(1), a(5), c(5).
TEST(ObjectTable, SortByDepthKeepsEqualDepthsInOrder) {
    CObj a, b, c, d;
    a.m_vPos.z = 5;
    b.m_vPos.z = 1;
    c.m_vPos.z = 5;
    d.m_vPos.z = -3;
    CObj* objects[] = {&a, &b, &c, &d};
    SortByDepth(objects, 4);
    EXPECT_EQ(objects[0], &d);
    EXPECT_EQ(objects[1], &b);
    EXPECT_EQ(objects[2], &a);
    EXPECT_EQ(objects[3], &c);
}

TEST(ObjectTable, PickObjectCountsHitsFromTheFront) {
    CObjManager table;
    auto area = [](CObj* object) { SetRect(&object->m_rcHit, 0, 0, 100, 100); };
    CObj* back = Add(table, ObjTag::Sprite, "back", 10);
    CObj* front = Add(table, ObjTag::Sprite, "front", 30);
    CObj* middle = Add(table, ObjTag::Sprite, "middle", 20);
    CObj* hidden = Add(table, ObjTag::Sprite, "hidden", 40);
    CObj* particles = Add(table, ObjTag::Sprite, "particles", 50);
    particles->m_nTag = ObjTag::Particles;
    CObj* unpickable = Add(table, ObjTag::Sprite, "unpickable", 60);
    unpickable->m_bNotPickable = 1;
    CObj* spot = Add(table, ObjTag::HotSpot, "spot", 5);
    spot->m_bNotPickable = 1;
    for (CObj* object : table.Objects())
        area(object);
    hidden->Hide();

    // Hits are counted from the highest z down: front 30, middle 20, back 10, then spot 5. The
    // hidden sprite, the particle-tagged one and the not-pickable one are skipped, but the hot
    // spot is still returned despite its flag.
    EXPECT_EQ(table.PickObject(50, 50, 0, false), front);
    EXPECT_EQ(table.PickObject(50, 50, 1, false), middle);
    EXPECT_EQ(table.PickObject(50, 50, 2, false), back);
    EXPECT_EQ(table.PickObject(50, 50, 3, false), spot); // a hot spot is pickable even when marked
    EXPECT_EQ(table.PickObject(50, 50, 4, false), nullptr);
    EXPECT_EQ(table.PickObject(150, 50, 0, false), nullptr);
}

TEST(ObjectTable, PickItemStopsAtAPlainPicture) {
    FakeTextures textures;
    textures.Add("pic", 100, 100);
    CObjManager table;
    CObj* item = Add(table, ObjTag::Item, "item", 10);
    static_cast<CObjSprite*>(item)->Load("pic");
    CObj* spot = Add(table, ObjTag::HotSpot, "spot", 30);
    SetRect(&spot->m_rcHit, 0, 0, 100, 100);
    // The hot spot at z 30 lies above the item but is passed over, because PickItem only considers
    // items and the things that can cover them.
    EXPECT_EQ(table.PickItem(50, 50), item); // other kinds are passed over

    auto* cover = static_cast<CObjSprite*>(Add(table, ObjTag::Sprite, "cover", 20));
    cover->Load("pic");
    // An ordinary picture sprite above the item (z 20 over z 10) blocks it. A scrolling or
    // not-pickable cover does not block it.
    EXPECT_EQ(table.PickItem(50, 50), nullptr);
    cover->SetScrollMode(CObjSprite::ScrollLeft);
    EXPECT_EQ(table.PickItem(50, 50), item);
    cover->SetScrollMode(CObjSprite::ScrollNone);
    cover->m_bNotPickable = 1;
    EXPECT_EQ(table.PickItem(50, 50), item);
}

TEST(ObjectTable, DeletedObjectsAreForgottenAsThis) {
    CEventLoop main;
    CEventLoop privateLoop;
    CObjManager table;
    CObj* a = Add(table, ObjTag::Sprite, "a");
    CObj* b = Add(table, ObjTag::Sprite, "b");
    main.SetThisObject(a);
    privateLoop.SetThisObject(a);
    // Destroying b leaves a as the loops' "this" object. Destroying a then clears it from both the
    // main loop and the private loop.
    table.DestroyObject(b);
    EXPECT_EQ(main.GetThisObject(), a);
    table.DestroyObject(a);
    EXPECT_EQ(main.GetThisObject(), nullptr);
    EXPECT_EQ(privateLoop.GetThisObject(), nullptr);
    CObj stranger;
    table.DestroyObject(&stranger); // not in the table: nothing happens
    EXPECT_EQ(table.Count(), 0);
}

// The second and third objects of the file share the first free id of the table (3); the first
// object, ungrouped, stays so.
TEST_F(ObjectFileTest, GroupedObjectsShareAFreshId) {
    Add(table, ObjTag::Sprite, "old1")->m_nGroupId = 1;
    Add(table, ObjTag::Sprite, "old2")->m_nGroupId = 2;
    Serve(Concat({ObjectWriter::Sprite(Named("first")), ObjectWriter::Sprite(Named("second", 1)),
                  ObjectWriter::Sprite(Named("third", 5))}));
    // Loaded objects are appended after the two existing ones, and the last object read is
    // returned.
    CObj* last = table.LoadObjects("objects\\test.kvo");
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName(), "third");
    const auto& objects = table.Objects();
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[2]->m_nGroupId, 0);
    EXPECT_EQ(objects[3]->m_nGroupId, 3);
    EXPECT_EQ(objects[4]->m_nGroupId, 3);
    EXPECT_TRUE(objects[2]->IsVisible());

    // Removing "third" also removes "second", since the two share group 3.
    table.RemoveObject(objects[4]);
    EXPECT_EQ(Names(), (std::vector<std::string>{"old1", "old2", "first"}));
    // Removing "old1" removes only it, because no other object is in group 1.
    table.RemoveObject(table.Objects()[0]);
    EXPECT_EQ(Names(), (std::vector<std::string>{"old2", "first"}));
}

TEST_F(ObjectFileTest, LoadingStopsAtAnUnknownTag) {
    // The fourth record's tag replaced by the keyframe tag, which the factory does not build.
    std::vector<uint8_t> bytes = Concat({ObjectWriter::Sprite(Named("a")), ObjectWriter::Item(Named("b")),
                                         ObjectWriter::HotSpot(Named("c"))});
    std::vector<uint8_t> fourth = ObjectWriter::Sprite(Named("d"));
    ByteWriter tag;
    tag.PutTag("CNFR");
    // The copied tag overwrites the first four bytes of the record, which is where its tag sits.
    std::copy(tag.Data().begin(), tag.Data().end(), fourth.begin());
    bytes.insert(bytes.end(), fourth.begin(), fourth.end());
    Serve(bytes);
    // Reading stops at the fourth record, keeps the three objects already read and returns the
    // last one, c.
    CObj* last = table.LoadObjects("objects\\test.kvo");
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName(), "c");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ObjectFileTest, EndsOfFiles) {
    // A record without its sprite chunk, then a full one; then a tag cut to two bytes.
    ByteWriter out;
    // Writes a record by hand: its tag and the common fields, with no sprite chunk. Loading still
    // creates the object.
    out.PutTag("2DOB");
    ObjectWriter::Common(out, Named("chunkless"));
    out.Bytes(ObjectWriter::Sprite(Named("whole")));
    // Two bytes are too short to form a four-byte tag, so reading ends without adding another
    // object.
    out.Byte(0x42).Byte(0x4F);
    Serve(out.Data());
    CObj* last = table.LoadObjects("objects\\test.kvo");
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName(), "whole");
    EXPECT_EQ(Names(), (std::vector<std::string>{"chunkless", "whole"}));

    // A missing file returns null and leaves the table unchanged.
    EXPECT_EQ(table.LoadObjects("objects\\missing.kvo"), nullptr);
    EXPECT_EQ(table.Count(), 2);
}

TEST_F(ObjectFileTest, ZeroTagEndsTheFile) {
    ByteWriter out;
    // A zero int32 where a tag would go ends the file, so b after it is never read.
    out.Bytes(ObjectWriter::Sprite(Named("a"))).Int32(0).Bytes(ObjectWriter::Sprite(Named("b")));
    Serve(out.Data());
    table.LoadObjects("objects\\test.kvo");
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});
}

TEST_F(ObjectFileTest, FullTableStopsTheFile) {
    // With 999 objects there is one free slot: a fills it, b is refused, loading stops and a is
    // returned.
    for (int i = 0; i < 999; ++i)
        table.CreateObject(ObjTag::Sprite);
    Serve(Concat({ObjectWriter::Sprite(Named("a")), ObjectWriter::Sprite(Named("b"))}));
    CObj* last = table.LoadObjects("objects\\test.kvo");
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->GetName(), "a");
    EXPECT_EQ(table.Count(), 1000);
}

TEST_F(ObjectFileTest, LoadFileReadsOnlyItsOwnClass) {
    ObjectRecord record = Named("gauge");
    record.x = 12;
    folder.AddPack("ui.pak", PackWriter()
                                 .Add("ui\\gauge.kvo", ObjectWriter::Sprite(record))
                                 .Add("ui\\spot.kvo", ObjectWriter::HotSpot(Named("spot"))));
    cache.LoadPacks();
    CObjSprite sprite;
    // LoadFile fails on a file holding another class (a hot spot) and leaves the name empty. It
    // also fails on a missing file, and it reads both the name and x from the sprite file.
    EXPECT_FALSE(sprite.LoadFile("ui\\spot.kvo"));
    EXPECT_STREQ(sprite.GetName(), "");
    EXPECT_FALSE(sprite.LoadFile("ui\\missing.kvo"));
    EXPECT_TRUE(sprite.LoadFile("ui\\gauge.kvo"));
    EXPECT_STREQ(sprite.GetName(), "gauge");
    EXPECT_EQ(sprite.m_vPos.x, 12.0f);
}

// Reading for data only takes no image and counts as loaded.
TEST(ObjectData, DataOnlyReadsTakeNoImage) {
    FakeTextures textures;
    textures.Add("pic", 10, 10);
    ObjectRecord record = Named("pic");
    std::vector<uint8_t> bytes = ObjectWriter::Sprite(record);
    // Reads the same record once normally and once data-only, then restores the global flag so
    // that later tests load images.
    for (bool dataOnly : {false, true}) {
        g_bDataOnlyLoad = dataOnly;
        // The stream starts after the record's four-byte tag.
        MemoryStream stream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        CObjSprite sprite;
        EXPECT_TRUE(sprite.Read(stream));
        // The record names the registered picture "pic"; it is loaded only when the read is not
        // data-only.
        EXPECT_EQ(sprite.GetTexture() != nullptr, !dataOnly);
    }
    g_bDataOnlyLoad = false;
}
