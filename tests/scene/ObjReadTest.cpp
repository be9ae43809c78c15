/*
 * Tests of how an object record is read back. Each record is a common block of up to 41 fields,
 * stopped by its field count, followed by a class chunk for sprites, hot spots, items or paths.
 * ObjectWriter turns a record into bytes, and MemoryStream feeds those bytes to Read.
 * DistinctRecord sets every field away from its default, and Fields turns each field into a
 * string. A read field can then be told apart from one left at its default. Streams start after
 * the 4-byte type tag, because Read begins there.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "scene/Obj.h"
#include "scene/ObjHotSpot.h"
#include "scene/ObjItem.h"
#include "scene/ObjPath.h"
#include "scene/ObjSprite.h"
#include "support/MemoryStream.h"
#include "support/ObjectWriter.h"

namespace {

// A record whose every field differs from the reader's defaults.
ObjectRecord DistinctRecord() {
    // FieldCountsStopTheBlock asserts each value here against a default-constructed CObj, so a new
    // field needs a value that the reader would not produce by itself.
    ObjectRecord r;
    r.name = "door_red";
    r.label = "Red door";
    r.x = 11, r.y = 12, r.z = 13;
    r.rotX = 0.5f, r.rotY = 0.25f, r.rotZ = 0.125f;
    r.left = 1, r.top = 2, r.right = 30, r.bottom = 40;
    r.action = "scene open room_hall";
    r.labels = {{"using key", "Unlock"}};
    r.actions = {{"tag open", "move this 10 10 1"}};
    r.scaleX = 2;
    r.visibleIf = "!tag gone";
    r.scaleY = 3, r.scaleZ = 4;
    r.field20 = 7, r.noDrag = 1, r.notPickable = 1;
    r.sound = "sounds\\creak.ogg";
    r.soundFlag = 1, r.soundFrame = 5, r.defaultCursor = 9;
    r.cursors = {{"1", "13"}};
    r.points = {{0, 0}, {10, 0}, {10, 10}};
    r.field29 = 3;
    r.tintR = 0.1f, r.tintG = 0.2f, r.tintB = 0.3f, r.tintA = 0.4f;
    r.offsetX = 5, r.offsetY = 6, r.offsetZ = 7;
    r.pivotX = 8, r.pivotY = 9, r.pivotZ = 10;
    r.field40 = 2;
    r.groupId = 4;
    return r;
}

std::string Text(const char* text) {
    return text ? text : "<none>";
}

// Flattens the pairs to "condition=value;" entries, so whole lists compare as one string; an empty
// list gives "".
std::string Join(const ConditionPairList& pairs) {
    std::string joined;
    for (const auto& pair : pairs)
        joined += pair.condition + "=" + pair.value + ";";
    return joined;
}

// Formats through ostringstream, so floats compare by their default text, e.g. 0.125 gives
// "0.125".
template <typename T> std::string Str(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// What each of the 41 common fields left in the object (index = field number).
std::vector<std::string> Fields(const CObj& o) {
    // Each point becomes "x,y;", so {{0,0},{10,0},{10,10}} gives "0,0;10,0;10,10;".
    std::string points;
    for (const POINT& p : o.m_points)
        points += Str(p.x) + "," + Str(p.y) + ";";
    // Entry 0 is a placeholder so that the index equals the field number; the count cases compare
    // entries 1 to n, so this order has to follow the order in which the fields are read.
    return {"",
            o.m_szName,
            Text(o.GetDefaultLabel()),
            Str(o.m_vPos.x),
            Str(o.m_vPos.y),
            Str(o.m_vPos.z),
            Str(o.m_vLoadedRot.x),
            Str(o.m_vLoadedRot.y),
            Str(o.m_vLoadedRot.z),
            Str(o.m_rcHit.left),
            Str(o.m_rcHit.top),
            Str(o.m_rcHit.right),
            Str(o.m_rcHit.bottom),
            Text(o.GetDefaultAction()),
            Join(o.m_labels),
            Join(o.m_actions),
            Str(o.m_vLoadedScale.x),
            Text(o.GetVisibilityCondition()),
            Str(o.m_vLoadedScale.y),
            Str(o.m_vLoadedScale.z),
            Str(int(o.m_nField20)),
            Str(int(o.m_bNoDrag)),
            Str(int(o.m_bNotPickable)),
            Text(o.GetSound()),
            Str(int(o.m_nSoundFlag)),
            Str(o.m_nSoundFrame),
            Str(o.m_nDefaultCursor),
            Join(o.m_cursors),
            points,
            Str(int(o.m_nField29)),
            Str(o.m_LoadedTint.r),
            Str(o.m_LoadedTint.g),
            Str(o.m_LoadedTint.b),
            Str(o.m_LoadedTint.a),
            Str(o.m_vLoadedOffset.x),
            Str(o.m_vLoadedOffset.y),
            Str(o.m_vLoadedOffset.z),
            Str(o.m_vLoadedPivot.x),
            Str(o.m_vLoadedPivot.y),
            Str(o.m_vLoadedPivot.z),
            Str(int(o.m_nField40)),
            Str(o.m_nGroupId)};
}

// Only the common block, with no type tag, which is what CObj::Read takes directly.
std::vector<uint8_t> CommonBlock(const ObjectRecord& record) {
    ByteWriter out;
    ObjectWriter::Common(out, record);
    return out.Data();
}

} // namespace

// The bytes of a small sprite record, worked out by hand: the tag '2DOB' is 0x32444F42 stored
// little-endian, a field count of 2, the fixed 256-byte name, the label as a length that counts its
// NUL, then the sprite chunk 'SPRT' (0x53505254) with a count of 1 and a scroll mode of 2.
TEST(ObjRecord, GoldenBytesOfASmallSpriteRecord) {
    std::vector<uint8_t> expected = {0x42, 0x4F, 0x44, 0x32, 0x02, 0x00, 'a', 'b'};
    // "ab" plus 254 NUL bytes fill the 256-byte name.
    expected.insert(expected.end(), 254, 0x00);
    const std::vector<uint8_t> tail = {0x03, 0x00, 'H',  'i',  0x00, 0x54, 0x52,
                                       0x50, 0x53, 0x01, 0x00, 0x02, 0x00};
    expected.insert(expected.end(), tail.begin(), tail.end());

    ObjectRecord record;
    record.fieldCount = 2;
    record.name = "ab";
    record.label = "Hi";
    SpriteChunk chunk;
    chunk.count = 1;
    chunk.scrollMode = 2;
    ASSERT_EQ(ObjectWriter::Sprite(record, chunk), expected);

    // Drops the 4 tag bytes, since Read starts after the tag.
    MemoryStream stream(std::vector<uint8_t>(expected.begin() + 4, expected.end()));
    CObjSprite sprite;
    sprite.Read(stream);
    EXPECT_STREQ(sprite.GetName(), "ab");
    EXPECT_STREQ(sprite.GetDefaultLabel(), "Hi");
    EXPECT_EQ(sprite.GetScrollMode(), 2);
    // A count of 1 reads only the scroll mode, so the speed keeps its default of 1000.
    EXPECT_EQ(sprite.GetScrollSpeed(), 1000.0f);
    // The reader consumed the chunk exactly and nothing more.
    EXPECT_EQ(stream->position, stream->size);
}

// A block stops after its field count; 0 reads nothing, and a negative count or one above 41 reads
// every field.
TEST(ObjRecord, FieldCountsStopTheBlock) {
    const std::vector<std::string> defaults = Fields(CObj());
    CObj full;
    {
        MemoryStream stream(CommonBlock(DistinctRecord()));
        full.Read(stream);
    }
    const std::vector<std::string> written = Fields(full);
    // A field equal to its default would let a count case pass whether or not the field was read.
    for (int field = 1; field <= 41; ++field)
        ASSERT_NE(written[field], defaults[field]) << "field " << field << " must differ from its default";

    struct Case {
        int16_t count;
        int fieldsRead;
    };
    // -1 and 42 both fall back to reading all 41 fields.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{28, 28}, Case{41, 41}, Case{-1, 41}, Case{42, 41}}) {
        ObjectRecord record = DistinctRecord();
        record.fieldCount = c.count;
        std::vector<uint8_t> bytes = CommonBlock(record);
        bytes.push_back(0xAB); // whatever follows the block stays unread
        MemoryStream stream(bytes);
        CObj object;
        object.Read(stream);
        std::vector<std::string> read = Fields(object);
        for (int field = 1; field <= 41; ++field)
            EXPECT_EQ(read[field], field <= c.fieldsRead ? written[field] : defaults[field])
                << "count " << c.count << ", field " << field;
        // Position size - 1 shows that the reader stopped at the block's end and left the sentinel
        // byte.
        EXPECT_EQ(stream->position, stream->size - 1) << "count " << c.count;
    }
}

TEST(ObjRecord, LiveTransformStartsFromTheRecord) {
    ObjectRecord record = DistinctRecord();
    MemoryStream stream(CommonBlock(record));
    CObj object;
    object.Read(stream);
    // Read copies the loaded values into the live transform: rotZ 0.125, scaleY 3, offsetX 5,
    // pivotY 9 and tintB 0.3.
    EXPECT_EQ(object.m_vRot[0].z, 0.125f);
    EXPECT_EQ(object.m_vScale[0].y, 3.0f);
    EXPECT_EQ(object.m_vOffset.x, 5.0f);
    EXPECT_EQ(object.m_vPivot[0].y, 9.0f);
    EXPECT_EQ(object.m_material.diffuse.b, 0.3f);
}

// An older block that stops after the x scale: the live y and z scale follow x, and the loaded ones
// keep the -1 marker.
TEST(ObjRecord, BlockEndingAtTheScaleCopiesItToYAndZ) {
    ObjectRecord record = DistinctRecord();
    // Field 16 is the x scale, so the block ends right after it.
    record.fieldCount = 16;
    MemoryStream stream(CommonBlock(record));
    CObj object;
    object.Read(stream);
    EXPECT_EQ(object.m_vScale[0].x, 2.0f);
    EXPECT_EQ(object.m_vScale[0].y, 2.0f);
    EXPECT_EQ(object.m_vScale[0].z, 2.0f);
    EXPECT_EQ(object.m_vLoadedScale.y, -1.0f);
    EXPECT_EQ(object.m_vLoadedScale.z, -1.0f);
}

// Data that ends inside a field: the fields before it are kept, the rest keep their defaults and
// nothing is read past the end.
TEST(ObjRecord, TruncatedRecordsKeepWhatWasRead) {
    const std::vector<uint8_t> whole = CommonBlock(DistinctRecord());
    for (size_t cut : {size_t(1), size_t(3), size_t(200), size_t(2 + 256 + 5), size_t(2 + 256 + 11 + 13),
                       whole.size() - 1}) {
        MemoryStream stream(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
        CObj object;
        object.Read(stream);
        EXPECT_LE(stream->position, stream->size) << "cut at " << cut;
        // Count and name take 2 + 256 bytes, so from there the name is complete.
        if (cut >= 2 + 256) {
            EXPECT_STREQ(object.GetName(), "door_red");
        }
        if (cut < whole.size()) {
            // The group id is the last field, so every cut leaves it at 0.
            EXPECT_EQ(object.m_nGroupId, 0) << "cut at " << cut;
        }
    }
}

TEST(ObjRecord, HostileLengthsAndCountsAreBounded) {
    ByteWriter out;
    // A count of 28 makes the reader go through the points field.
    out.Int16(28);
    std::string longName(300, 'n'); // the fixed field has no terminator of its own
    // 300 characters are cut to the 256-byte field with no NUL; the name is read back as 255
    // characters.
    out.Fixed(longName, 256);
    // The length of 40 counts no NUL here, yet all 40 characters come back as the label.
    out.Int16(40).Bytes(std::vector<uint8_t>(40, 'x')); // a label without its NUL
    for (int i = 0; i < 6; ++i)
        out.Float(0);
    for (int i = 0; i < 4; ++i)
        out.Int32(0);
    // A negative length reads as no string, so GetDefaultAction gives nullptr.
    out.Int16(-5);         // action: no string
    out.Int16(-3);         // label pairs: none
    out.Int16(0);          // action pairs
    out.Float(1);          // 16
    out.Int16(0);          // 17
    out.Float(1).Float(1); // 18, 19
    out.Byte(1).Byte(0).Byte(0);
    out.Int16(0); // 23
    out.Byte(0).Int16(0).Int16(0);
    out.Int16(0);     // 27
    // Only one point's 8 bytes follow, so the reader keeps one point and ends exactly at the
    // data's end.
    out.Int16(30000); // 28: far more points than the data holds
    out.Int32(5).Int32(6);
    MemoryStream stream(out.Data());
    CObj object;
    object.Read(stream);
    EXPECT_EQ(std::string(object.GetName()), std::string(255, 'n'));
    EXPECT_EQ(std::string(object.GetDefaultLabel()), std::string(40, 'x'));
    EXPECT_EQ(object.GetDefaultAction(), nullptr);
    EXPECT_TRUE(object.m_labels.empty());
    ASSERT_EQ(object.m_points.size(), 1u);
    EXPECT_EQ(object.m_points[0].x, 5);
    EXPECT_EQ(stream->position, stream->size);
}

// Rotation from a sprite chunk replaces the live rotation only when the chunk's count is 0, negative
// or above its six fields.
TEST(ObjRecord, SpriteChunkCounts) {
    struct Case {
        int16_t count;
        int16_t blend;
        float speed;
        float liveRotation;
    };
    ObjectRecord record;
    record.rotZ = 0.5f;
    // A count of 1 reads only the scroll mode, 2 adds the speed, and 6 reaches the blend mode 4.
    // The chunk's 1.5 rotation replaces the record's 0.5 only at 7, 0 and -2.
    for (Case c : {Case{1, 0, 1000, 0.5f}, Case{2, 0, 20, 0.5f}, Case{6, 4, 20, 0.5f}, Case{7, 4, 20, 1.5f},
                   Case{0, 4, 20, 1.5f}, Case{-2, 4, 20, 1.5f}}) {
        SpriteChunk chunk{c.count, 3, 20, 0, 0, 1.5f, 4};
        std::vector<uint8_t> bytes = ObjectWriter::Sprite(record, chunk);
        MemoryStream stream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        CObjSprite sprite;
        sprite.Read(stream);
        EXPECT_EQ(sprite.GetScrollMode(), 3) << "count " << c.count;
        EXPECT_EQ(sprite.GetScrollSpeed(), c.speed) << "count " << c.count;
        EXPECT_EQ(sprite.m_nBlendMode, c.blend) << "count " << c.count;
        EXPECT_EQ(sprite.m_vRot[0].z, c.liveRotation) << "count " << c.count;
        // In every case the stream ends exactly after the chunk.
        EXPECT_EQ(stream->position, stream->size) << "count " << c.count;
    }
}

TEST(ObjRecord, MissingSpriteChunkLeavesTheStreamAtTheNextRecord) {
    ObjectRecord record;
    record.x = 40;
    record.y = 50;
    ByteWriter out;
    ObjectWriter::Common(out, record);
    size_t blockEnd = out.Data().size();
    // The next record's tag follows the block where a sprite chunk would be.
    out.PutTag("2DOB");
    MemoryStream stream(out.Data());
    CObjSprite sprite;
    EXPECT_TRUE(sprite.Read(stream));
    // Read still succeeds and stops at the block's end without taking the next tag.
    EXPECT_EQ(size_t(stream->position), blockEnd);
    EXPECT_EQ(sprite.GetScrollMode(), 0);
    EXPECT_EQ(sprite.m_nBlendMode, 0);
    // The scroll origin is the object's place even without the chunk.
    EXPECT_EQ(sprite.GetBasePosition().x, 40.0f);
    EXPECT_EQ(sprite.GetBasePosition().y, 50.0f);
}

TEST(ObjRecord, ClassChunksReadBack) {
    ObjectRecord record;
    record.name = "spot";
    {
        // A count of 3 reads the highlight and both sound names.
        std::vector<uint8_t> bytes = ObjectWriter::HotSpot(
            record, {}, HotSpotChunk{3, "door_glow", "sounds\\hover.ogg", "sounds\\click.ogg"});
        MemoryStream stream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        CObjHotSpot spot;
        spot.Read(stream);
        EXPECT_STREQ(spot.GetHighlight(), "door_glow");
        EXPECT_STREQ(spot.GetHoverSound(), "sounds\\hover.ogg");
        EXPECT_STREQ(spot.GetClickSound(), "sounds\\click.ogg");
        // A hot spot loads no image.
        EXPECT_EQ(spot.GetTexture(), nullptr);
        EXPECT_EQ(stream->position, stream->size);
    }
    {
        std::vector<uint8_t> bytes =
            ObjectWriter::HotSpot(record, {}, HotSpotChunk{1, "door_glow", "x", "y"});
        MemoryStream stream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        CObjHotSpot spot;
        spot.Read(stream);
        EXPECT_STREQ(spot.GetHighlight(), "door_glow");
        EXPECT_EQ(spot.GetHoverSound(), nullptr);
        EXPECT_EQ(stream->position, stream->size);
    }
    for (int16_t count : {int16_t(1), int16_t(3)}) {
        std::vector<uint8_t> bytes = ObjectWriter::Item(record, {}, ItemChunk{count, 1, 2, 3});
        MemoryStream stream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        CObjItem item;
        item.Read(stream);
        EXPECT_EQ(item.m_nMultiPart, 1);
        // An item count of 1 reads only the first value; the other two keep 0.
        EXPECT_EQ(item.m_nSecondValue, count == 3 ? 2 : 0);
        EXPECT_EQ(item.m_nAlwaysListed, count == 3 ? 3 : 0);
        EXPECT_EQ(stream->position, stream->size);
    }
    {
        // With a chunk count of 0 the path value 77 is still read.
        std::vector<uint8_t> bytes = ObjectWriter::Path(record, {}, PathChunk{0, 77});
        MemoryStream stream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        CObjPath path;
        EXPECT_TRUE(path.Read(stream));
        EXPECT_EQ(path.GetPathValue(), 77);
        EXPECT_EQ(stream->position, stream->size);
    }
}
