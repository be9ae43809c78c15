#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ByteWriter.h"

// Builds object records in the layout of object files (.kvo) and of the object chunks of scene files:
// the type tag, the common block of up to 41 fields, then the class's optional chunks. Whole records
// always carry every chunk of their class, since a missing chunk would let the reader take the next
// record's tag for it ('ITEM' is both a chunk and an object tag). Shared with the sample-game generator.

using TextPairs = std::vector<std::pair<std::string, std::string>>;

// Every common field, with the values a reader has before reading (so a record that stops early
// reads back as these).
struct ObjectRecord {
    // Fields written: 0 to 41; a negative count or one above 41 is stored as given and all 41 follow.
    int16_t fieldCount = 41;
    std::string name;                                 // 1 (fixed 256 bytes)
    std::optional<std::string> label;                 // 2
    float x = 0, y = 0, z = 0;                        // 3-5
    float rotX = 0, rotY = 0, rotZ = 0;               // 6-8
    int32_t left = 0, top = 0, right = 0, bottom = 0; // 9-12
    std::optional<std::string> action;                // 13
    TextPairs labels;                                 // 14
    TextPairs actions;                                // 15
    float scaleX = 1;                                 // 16
    std::optional<std::string> visibleIf;             // 17
    float scaleY = 1, scaleZ = 1;                     // 18, 19
    uint8_t field20 = 1;                              // 20
    uint8_t noDrag = 0;                               // 21
    uint8_t notPickable = 0;                          // 22
    std::optional<std::string> sound;                 // 23
    uint8_t soundFlag = 0;                            // 24
    int16_t soundFrame = 0;                           // 25
    int16_t defaultCursor = 0;                        // 26
    TextPairs cursors;                                // 27
    std::vector<std::pair<int32_t, int32_t>> points;  // 28
    uint8_t field29 = 0;                              // 29
    float tintR = 1, tintG = 1, tintB = 1, tintA = 1; // 30-33
    float offsetX = 0, offsetY = 0, offsetZ = 0;      // 34-36
    float pivotX = 0, pivotY = 0, pivotZ = 0;         // 37-39
    uint8_t field40 = 0;                              // 40
    int16_t groupId = 0;                              // 41
};

// The 'SPRT' chunk. Fields written: the first always, then up to count (0, negative or above 6:
// all six).
struct SpriteChunk {
    int16_t count = 6;
    int16_t scrollMode = 0;
    float scrollSpeed = 1000;
    float rotX = 0, rotY = 0, rotZ = 0;
    int16_t blendMode = 0;
};

struct PathChunk {
    int16_t count = 1;
    int16_t value = 0;
};

// The 'HOTS' chunk; counts as for the sprite chunk (1 to 3).
struct HotSpotChunk {
    int16_t count = 3;
    std::optional<std::string> highlight, hoverSound, clickSound;
};

// The 'ITEM' chunk; counts as for the sprite chunk (1 to 3).
struct ItemChunk {
    int16_t count = 3;
    int16_t multiPart = 0, secondValue = 0, alwaysListed = 0;
};

// The '2DSP' chunk of frame animations; counts as for the sprite chunk (1 to 9).
struct AnimChunk {
    int16_t count = 9;
    int32_t flags = 0x20;
    float framesPerSecond = 10;
    float delay = 5;
    int16_t loops = 0;
    int16_t stepFrames = 1;
    int16_t startFrame = 0;
    int16_t soundDirection = 0;
    float delaySpread = 0;
    int16_t loopSpread = 0;
};

// The 'FRAM' chunk of a keyframe; counts as for the sprite chunk (1 to 6). The byte settings are
// stored as int16.
struct FrameChunk {
    int16_t count = 6;
    float duration = 0.5f;
    int16_t tweenToNext = 1;
    int16_t crossFade = 0;
    float easePower = 0;
    int16_t easeIn = 0, easeOut = 0;
};

// One keyframe of a keyframe object: its tag (read and ignored), a sprite record and the 'FRAM' chunk.
struct KeyframeRecord {
    ObjectRecord record;
    SpriteChunk sprite;
    FrameChunk frame;
    int32_t tag = ByteWriter::Tag("CNFR");
};

// The 'OBCN' chunk of keyframe objects; counts as for the sprite chunk (1 to 9), the key list being
// field 9.
struct ConceptChunk {
    int16_t count = 9;
    int32_t flags = 0;
    float timeScale = 1;
    float hold = 5;
    int16_t repeats = 0;
    int16_t fifthValue = 1;
    int16_t startKey = 0;
    float holdSpread = 0;
    int16_t repeatSpread = 0;
    std::vector<KeyframeRecord> keys;
};

// The 'GR1D' chunk of walk grids; counts as for the sprite chunk (1 to 4). The cells (column-major,
// column x 64 + row) are cut or padded with free cells to 4096 bytes.
struct GridChunk {
    int16_t count = 4;
    std::vector<uint8_t> cells;
    int16_t cellSize = 16;
    int16_t originX = 0, originY = 0;
};

// The 'SYST' chunk of a particle system, fields 1 to 42 in file order (the defaults are the
// system's own). Fields written: the first always, then up to count (0, negative or above 42: all).
struct ParticleChunk {
    int16_t count = 42;
    float red = 1, green = 1, blue = 1;                              // 1-3
    float velocityX = 0, velocityY = -75;                            // 4, 5
    int32_t unused6 = 0;                                             // 6
    int16_t particles = 3;                                           // 7
    float interval = 0.25f;                                          // 8
    int16_t areaHeight = 0, areaWidth = 10;                          // 9, 10
    float scaleSpread = 0;                                           // 11
    int16_t countSpread = 0;                                         // 12
    float scale = 1, life = 5;                                       // 13, 14
    int16_t deathMode = 0;                                           // 15
    uint8_t cycling = 0;                                             // 16
    float onTime = 3, offTime = 5;                                   // 17, 18
    uint8_t blendMode = 0, unused20 = 0;                             // 19, 20
    float swayXAmplitude = 0, swayXRate = 0;                         // 21, 22
    float gravity = 9.8f;                                            // 23
    float fadeIn = 1, fadeOut = 1;                                   // 24, 25
    int16_t velocityXSpread = 20, velocityYSpread = 0, unused28 = 0; // 26-28
    float spin = 0;                                                  // 29
    int16_t spinSpread = 0;                                          // 30
    float swayYAmplitude = 0, swayYRate = 0;                         // 31, 32
    float growTime = 0, shrinkTime = 0;                              // 33, 34
    float prewarm = 1;                                               // 35
    float onSpread = 0, offSpread = 0;                               // 36, 37
    int16_t spawnShape = 0;                                          // 38
    float alpha = 1, attraction = 0;                                 // 39, 40
    int16_t attractionX = 0, attractionY = 0;                        // 41, 42
};

// The 'BNKX' chunk of video objects: a field count (read and ignored) and the loop flag.
struct MovieChunk {
    int16_t count = 1;
    uint8_t loop = 1;
};

class ObjectWriter {
public:
    // Whole records, tag first.
    static std::vector<uint8_t> Sprite(const ObjectRecord& record, const SpriteChunk& sprite = {});
    static std::vector<uint8_t> Path(const ObjectRecord& record, const SpriteChunk& sprite = {},
                                     const PathChunk& path = {});
    static std::vector<uint8_t> HotSpot(const ObjectRecord& record, const SpriteChunk& sprite = {},
                                        const HotSpotChunk& hotSpot = {});
    static std::vector<uint8_t> Item(const ObjectRecord& record, const SpriteChunk& sprite = {},
                                     const ItemChunk& item = {});
    static std::vector<uint8_t> Anim(const ObjectRecord& record, const SpriteChunk& sprite = {},
                                     const AnimChunk& anim = {});
    static std::vector<uint8_t> Concept(const ObjectRecord& record, const ConceptChunk& keyframes = {});
    static std::vector<uint8_t> Grid(const ObjectRecord& record, const GridChunk& grid = {});
    static std::vector<uint8_t> Movie(const ObjectRecord& record, const SpriteChunk& sprite = {},
                                      const MovieChunk& movie = {});
    // A particle system: the common block and the 'SYST' chunk (no sprite chunk).
    static std::vector<uint8_t> Particles(const ObjectRecord& record, const ParticleChunk& system = {});

    // Pieces, for records that lack a chunk or stop short on purpose.
    static void Common(ByteWriter& out, const ObjectRecord& record);
    static void Sprite(ByteWriter& out, const SpriteChunk& sprite);
    static void Path(ByteWriter& out, const PathChunk& path);
    static void HotSpot(ByteWriter& out, const HotSpotChunk& hotSpot);
    static void Item(ByteWriter& out, const ItemChunk& item);
    static void Anim(ByteWriter& out, const AnimChunk& anim);
    static void Frame(ByteWriter& out, const FrameChunk& frame);
    static void Keyframe(ByteWriter& out, const KeyframeRecord& key);
    static void Concept(ByteWriter& out, const ConceptChunk& keyframes);
    static void Grid(ByteWriter& out, const GridChunk& grid);
    static void Particles(ByteWriter& out, const ParticleChunk& system);
    static void Movie(ByteWriter& out, const MovieChunk& movie);
};
