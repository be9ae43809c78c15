/*
 * Writes object records as bytes through a ByteWriter. Each whole-record function puts the type
 * tag, then Common's block of object fields, then the chunks of that record's kind in a fixed
 * order, and returns the bytes. Each chunk writer puts its tag and a field count, then only the
 * fields that count allows, always including the first. Keyframe objects nest complete sub-records
 * (a common block, a sprite chunk and a frame chunk) inside their concept chunk.
 */
#include "ObjectWriter.h"

namespace {

// An absent string goes through NoString instead of being written as an empty string.
void OptionalString(ByteWriter& out, const std::optional<std::string>& text) {
    if (text)
        out.String(*text);
    else
        out.NoString();
}

// Writes an int16 count, then each condition and its value as two strings.
void Pairs(ByteWriter& out, const TextPairs& pairs) {
    out.Int16(int16_t(pairs.size()));
    for (const auto& [condition, value] : pairs)
        out.String(condition).String(value);
}

// How many fields of a chunk follow its count: the first always, all of them for a count of 0 or
// less or one above the chunk's fields.
int ChunkFields(int16_t count, int fields) {
    // With 6 fields, a count of 3 gives 3, while 0, -1 or 9 give 6. The result is never below 1,
    // so the first field of a chunk is always written.
    return count <= 0 || count > fields ? fields : count;
}

} // namespace

void ObjectWriter::Common(ByteWriter& out, const ObjectRecord& r) {
    // The count goes out exactly as given, even when it is out of range; only the number of fields
    // written is clamped. Unlike the chunks, a count of 0 here writes no fields at all.
    out.Int16(r.fieldCount);
    int fields = r.fieldCount < 0 || r.fieldCount > 41 ? 41 : r.fieldCount;
    // Each step writes field n only while n <= fields.
    int n = 0;
    // Every call uses up one field number whether or not its field is written, so the calls must
    // stay in file order, and once false it stays false. For a count of 5, only name, label, x, y
    // and z follow.
    auto next = [&]() { return ++n <= fields; };
    if (next())
        out.Fixed(r.name, 256);
    if (next())
        OptionalString(out, r.label);
    for (float value : {r.x, r.y, r.z, r.rotX, r.rotY, r.rotZ})
        if (next())
            out.Float(value);
    for (int32_t value : {r.left, r.top, r.right, r.bottom})
        if (next())
            out.Int32(value);
    if (next())
        OptionalString(out, r.action);
    if (next())
        Pairs(out, r.labels);
    if (next())
        Pairs(out, r.actions);
    if (next())
        out.Float(r.scaleX);
    if (next())
        OptionalString(out, r.visibleIf);
    for (float value : {r.scaleY, r.scaleZ})
        if (next())
            out.Float(value);
    for (uint8_t value : {r.field20, r.noDrag, r.notPickable})
        if (next())
            out.Byte(value);
    if (next())
        OptionalString(out, r.sound);
    if (next())
        out.Byte(r.soundFlag);
    for (int16_t value : {r.soundFrame, r.defaultCursor})
        if (next())
            out.Int16(value);
    if (next())
        Pairs(out, r.cursors);
    if (next()) {
        // Field 28 is a point list: an int16 count, then x and y for each point as int32.
        out.Int16(int16_t(r.points.size()));
        for (const auto& [x, y] : r.points)
            out.Int32(x).Int32(y);
    }
    if (next())
        out.Byte(r.field29);
    for (float value :
         {r.tintR, r.tintG, r.tintB, r.tintA, r.offsetX, r.offsetY, r.offsetZ, r.pivotX, r.pivotY, r.pivotZ})
        if (next())
            out.Float(value);
    if (next())
        out.Byte(r.field40);
    if (next())
        out.Int16(r.groupId);
}

void ObjectWriter::Sprite(ByteWriter& out, const SpriteChunk& s) {
    // The scroll mode is field 1 and is written for any count.
    out.PutTag("SPRT").Int16(s.count);
    int fields = ChunkFields(s.count, 6);
    out.Int16(s.scrollMode);
    if (fields >= 2)
        out.Float(s.scrollSpeed);
    if (fields >= 3)
        out.Float(s.rotX);
    if (fields >= 4)
        out.Float(s.rotY);
    if (fields >= 5)
        out.Float(s.rotZ);
    if (fields >= 6)
        out.Int16(s.blendMode);
}

void ObjectWriter::Path(ByteWriter& out, const PathChunk& p) {
    // Only two int16 values are written, and the count does not limit them: the value is always
    // written.
    out.PutTag("PA7H").Int16(p.count).Int16(p.value);
}

void ObjectWriter::HotSpot(ByteWriter& out, const HotSpotChunk& h) {
    out.PutTag("HOTS").Int16(h.count);
    int fields = ChunkFields(h.count, 3);
    OptionalString(out, h.highlight);
    if (fields >= 2)
        OptionalString(out, h.hoverSound);
    if (fields >= 3)
        OptionalString(out, h.clickSound);
}

void ObjectWriter::Item(ByteWriter& out, const ItemChunk& i) {
    out.PutTag("ITEM").Int16(i.count);
    int fields = ChunkFields(i.count, 3);
    out.Int16(i.multiPart);
    if (fields >= 2)
        out.Int16(i.secondValue);
    if (fields >= 3)
        out.Int16(i.alwaysListed);
}

void ObjectWriter::Particles(ByteWriter& out, const ParticleChunk& p) {
    out.PutTag("SYST").Int16(p.count);
    // For example, a count of 8 writes red through interval and leaves out the rest.
    const int fields = ChunkFields(p.count, 42);
    // Field n is written only while n <= fields; the first always is.
    int n = 0;
    auto next = [&]() { return ++n <= fields; };
    for (float value : {p.red, p.green, p.blue, p.velocityX, p.velocityY})
        if (next())
            out.Float(value);
    if (next())
        out.Int32(p.unused6);
    if (next())
        out.Int16(p.particles);
    if (next())
        out.Float(p.interval);
    for (int16_t value : {p.areaHeight, p.areaWidth})
        if (next())
            out.Int16(value);
    if (next())
        out.Float(p.scaleSpread);
    if (next())
        out.Int16(p.countSpread);
    for (float value : {p.scale, p.life})
        if (next())
            out.Float(value);
    if (next())
        out.Int16(p.deathMode);
    if (next())
        out.Byte(p.cycling);
    for (float value : {p.onTime, p.offTime})
        if (next())
            out.Float(value);
    for (uint8_t value : {p.blendMode, p.unused20})
        if (next())
            out.Byte(value);
    for (float value : {p.swayXAmplitude, p.swayXRate, p.gravity, p.fadeIn, p.fadeOut})
        if (next())
            out.Float(value);
    for (int16_t value : {p.velocityXSpread, p.velocityYSpread, p.unused28})
        if (next())
            out.Int16(value);
    if (next())
        out.Float(p.spin);
    if (next())
        out.Int16(p.spinSpread);
    for (float value :
         {p.swayYAmplitude, p.swayYRate, p.growTime, p.shrinkTime, p.prewarm, p.onSpread, p.offSpread})
        if (next())
            out.Float(value);
    if (next())
        out.Int16(p.spawnShape);
    for (float value : {p.alpha, p.attraction})
        if (next())
            out.Float(value);
    for (int16_t value : {p.attractionX, p.attractionY})
        if (next())
            out.Int16(value);
}

void ObjectWriter::Movie(ByteWriter& out, const MovieChunk& m) {
    // Both the count and the loop byte are written whatever the count is.
    out.PutTag("BNKX").Int16(m.count).Byte(m.loop);
}

std::vector<uint8_t> ObjectWriter::Movie(const ObjectRecord& record, const SpriteChunk& sprite,
                                         const MovieChunk& movie) {
    ByteWriter out;
    // Video records are the tag, the common block, the sprite chunk, then the movie chunk.
    out.PutTag("MOVY");
    Common(out, record);
    Sprite(out, sprite);
    // The arguments select the chunk overload, so the movie chunk goes after the sprite chunk.
    Movie(out, movie);
    return out.Data();
}

std::vector<uint8_t> ObjectWriter::Particles(const ObjectRecord& record, const ParticleChunk& system) {
    ByteWriter out;
    out.PutTag("PART");
    Common(out, record);
    Particles(out, system);
    return out.Data();
}

std::vector<uint8_t> ObjectWriter::Sprite(const ObjectRecord& record, const SpriteChunk& sprite) {
    ByteWriter out;
    out.PutTag("2DOB");
    Common(out, record);
    Sprite(out, sprite);
    return out.Data();
}

std::vector<uint8_t> ObjectWriter::Path(const ObjectRecord& record, const SpriteChunk& sprite,
                                        const PathChunk& path) {
    ByteWriter out;
    out.PutTag("PATH");
    Common(out, record);
    Sprite(out, sprite);
    // The sprite chunk comes before the path chunk, as it does in the hot-spot and item records
    // below.
    Path(out, path);
    return out.Data();
}

std::vector<uint8_t> ObjectWriter::HotSpot(const ObjectRecord& record, const SpriteChunk& sprite,
                                           const HotSpotChunk& hotSpot) {
    ByteWriter out;
    out.PutTag("SPOT");
    Common(out, record);
    Sprite(out, sprite);
    HotSpot(out, hotSpot);
    return out.Data();
}

std::vector<uint8_t> ObjectWriter::Item(const ObjectRecord& record, const SpriteChunk& sprite,
                                        const ItemChunk& item) {
    ByteWriter out;
    out.PutTag("ITEM");
    Common(out, record);
    Sprite(out, sprite);
    Item(out, item);
    return out.Data();
}

void ObjectWriter::Anim(ByteWriter& out, const AnimChunk& a) {
    out.PutTag("2DSP").Int16(a.count);
    int fields = ChunkFields(a.count, 9);
    // n starts at 1 because the flags, field 1, are written before the first call. With a count of
    // 3, only flags, frames per second and delay are written.
    int n = 1;
    auto next = [&]() { return ++n <= fields; };
    out.Int32(a.flags);
    if (next())
        out.Float(a.framesPerSecond);
    if (next())
        out.Float(a.delay);
    for (int16_t value : {a.loops, a.stepFrames, a.startFrame, a.soundDirection})
        if (next())
            out.Int16(value);
    if (next())
        out.Float(a.delaySpread);
    if (next())
        out.Int16(a.loopSpread);
}

void ObjectWriter::Frame(ByteWriter& out, const FrameChunk& f) {
    out.PutTag("FRAM").Int16(f.count);
    int fields = ChunkFields(f.count, 6);
    // The duration is field 1 and is written for any count.
    out.Float(f.duration);
    if (fields >= 2)
        out.Int16(f.tweenToNext);
    if (fields >= 3)
        out.Int16(f.crossFade);
    if (fields >= 4)
        out.Float(f.easePower);
    if (fields >= 5)
        out.Int16(f.easeIn);
    if (fields >= 6)
        out.Int16(f.easeOut);
}

void ObjectWriter::Keyframe(ByteWriter& out, const KeyframeRecord& key) {
    // A keyframe is its tag followed by a complete record of its own: a common block, a sprite
    // chunk and a frame chunk, each limited by its own count.
    out.Int32(key.tag);
    Common(out, key.record);
    Sprite(out, key.sprite);
    Frame(out, key.frame);
}

void ObjectWriter::Concept(ByteWriter& out, const ConceptChunk& c) {
    out.PutTag("OBCN").Int16(c.count);
    int fields = ChunkFields(c.count, 9);
    int n = 1;
    auto next = [&]() { return ++n <= fields; };
    out.Int32(c.flags);
    for (float value : {c.timeScale, c.hold})
        if (next())
            out.Float(value);
    for (int16_t value : {c.repeats, c.fifthValue, c.startKey})
        if (next())
            out.Int16(value);
    if (next())
        out.Float(c.holdSpread);
    if (next())
        out.Int16(c.repeatSpread);
    // Field 9 is the key list: an int16 count, then each keyframe written in full.
    if (next()) {
        out.Int16(int16_t(c.keys.size()));
        for (const KeyframeRecord& key : c.keys)
            Keyframe(out, key);
    }
}

void ObjectWriter::Grid(ByteWriter& out, const GridChunk& g) {
    out.PutTag("GR1D").Int16(g.count);
    int fields = ChunkFields(g.count, 4);
    // Field 1 is always exactly 64 by 64 bytes. A copy is cut or padded with zeros, so the
    // caller's cells stay unchanged.
    std::vector<uint8_t> cells = g.cells;
    cells.resize(64 * 64, 0);
    out.Bytes(cells);
    if (fields >= 2)
        out.Int16(g.cellSize);
    if (fields >= 3)
        out.Int16(g.originX);
    if (fields >= 4)
        out.Int16(g.originY);
}

std::vector<uint8_t> ObjectWriter::Anim(const ObjectRecord& record, const SpriteChunk& sprite,
                                        const AnimChunk& anim) {
    ByteWriter out;
    out.PutTag("2DAN");
    Common(out, record);
    Sprite(out, sprite);
    Anim(out, anim);
    return out.Data();
}

std::vector<uint8_t> ObjectWriter::Concept(const ObjectRecord& record, const ConceptChunk& keyframes) {
    ByteWriter out;
    out.PutTag("CNPT");
    Common(out, record);
    // There is no sprite chunk here: the concept chunk follows the common block directly.
    Concept(out, keyframes);
    return out.Data();
}

std::vector<uint8_t> ObjectWriter::Grid(const ObjectRecord& record, const GridChunk& grid) {
    ByteWriter out;
    out.PutTag("GRID");
    Common(out, record);
    // Grid records also have no sprite chunk.
    Grid(out, grid);
    return out.Data();
}
