// fuzz_seeds CORPORA REPRODUCERS: writes the seed corpora of the fuzz targets into CORPORA/<target>/, from
// the sample game's files and the test writers of each format, and the inputs made by hand that once failed
// into REPRODUCERS/<target>/. tests/fuzz/corpus and tests/fuzz/reproducers were made with it (the
// reproducers the fuzzers found themselves are kept there as they were found); run it again after a format
// changes, and keep what the targets need small.
#include "FuzzGame.h"

#include "core/ProfileRecord.h"

#include "support/BMFontWriter.h"
#include "support/ImageWriter.h"
#include "support/ObjectWriter.h"
#include "support/OggMovieWriter.h"
#include "support/OggWriter.h"
#include "support/PackWriter.h"
#include "support/SampleGameCopy.h"
#include "support/SceneWriter.h"
#include "support/TheoraWriter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_corpora;
fs::path g_reproducers;

void Seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFileBytes(g_corpora / target / name, bytes);
}

void Reproducer(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteFileBytes(g_reproducers / target / name, bytes);
}

std::vector<uint8_t> Text(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Joined(uint8_t first, const std::vector<uint8_t>& rest) {
    std::vector<uint8_t> bytes{first};
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

void SceneSeeds(FuzzGame& game) {
    for (const char* scene :
         {"menu\\menu_main", "menu\\menu_splash", "menu\\menu_credits", "room\\room_gallery", "ui\\ui_ok",
          "ui\\ui_options", "ui\\ui_profiles", "ui\\ui_help"}) {
        std::string name = scene;
        name = name.substr(name.find('\\') + 1) + ".kvi";
        Seed("scene", name, game.SampleFile(std::string("scenes\\") + scene + ".kvi"));
    }
}

ObjectRecord Record(const char* name, float x, float y, const char* label) {
    ObjectRecord record;
    record.name = name;
    record.label = label;
    record.x = x;
    record.y = y;
    record.z = 100;
    record.right = 64;
    record.bottom = 64;
    record.actions = {{"click", "sound sounds\\click.ogg, move this 10 10 .5"}, {"done", "hide this"}};
    return record;
}

void ObjectSeeds() {
    const char* art = "scenes\\ui\\art\\button.png";
    std::vector<uint8_t> file;
    auto add = [&](const std::vector<uint8_t>& record) {
        file.insert(file.end(), record.begin(), record.end());
    };
    ObjectRecord turned = Record(art, 500, 300, "turned");
    turned.rotZ = 30;
    turned.scaleX = 2;
    turned.groupId = 1;
    SpriteChunk additive;
    additive.blendMode = 1;
    add(ObjectWriter::Sprite(turned, additive));
    add(ObjectWriter::HotSpot(Record(art, 20, 20, "spot")));
    add(ObjectWriter::Item(Record(art, 80, 40, "item")));
    Seed("objects", "sprites.kvo", file);

    file.clear();
    AnimChunk anim;
    add(ObjectWriter::Anim(Record(art, 300, 200, "anim"), {}, anim));
    ParticleChunk particles;
    add(ObjectWriter::Particles(Record(art, 600, 400, "sparks"), particles));
    add(ObjectWriter::Grid(Record("grid", 0, 0, "grid")));
    add(ObjectWriter::Concept(Record(art, 100, 500, "keys")));
    add(ObjectWriter::Path(Record(art, 10, 10, "path")));
    Seed("objects", "moving.kvo", file);
}

// Hit polygons: a hot spot's, and a particle system's whose particles start inside its polygon (at the
// frames' spawns alone: it is not warmed up).
std::vector<uint8_t> PolygonObjects() {
    const char* art = "scenes\\ui\\art\\button.png";
    ObjectRecord spot = Record(art, 250, 150, "spot");
    spot.right = spot.bottom = 0;
    spot.points = {{250, 150}, {420, 180}, {380, 320}, {260, 290}};
    ObjectRecord sparks = Record(art, 600, 300, "sparks");
    sparks.right = sparks.bottom = 0;
    sparks.points = {{600, 300}, {800, 320}, {700, 500}};
    ParticleChunk inside;
    inside.prewarm = 0;
    std::vector<uint8_t> file = ObjectWriter::HotSpot(spot);
    const std::vector<uint8_t> system = ObjectWriter::Particles(sparks, inside);
    file.insert(file.end(), system.begin(), system.end());
    return file;
}

void PolygonSeeds() {
    Seed("objects", "polygons.kvo", PolygonObjects());
    Seed("scene", "polygons.kvi", SceneWriter().Show(1).Object(PolygonObjects()).Done().Bytes());
}

void ScriptSeeds() {
    Seed("script", "commands.txt",
         Text("move turned 10 20 .5, sound sounds\\click.ogg, wait .2, fade out, fade in\n"
              "(tag gallery_seen|!node >2, has key 1) show this, hide this, (0) quit, scene open ui_ok "
              "corrupt2\n"
              "(scene exists menu_main, !using lamp) event start, update, save, wait 1 click"));
    Seed("script", "conditions.txt",
         Text("((mode 1),(rand 1)|tutorial) take key, use key, clear\n"
              "(action inv hint, widescr, pcver) scene change menu_main, (!(1)) scene close\n"
              "(inventory 0, tag a <2, tag b >1) movea this 1 1 1, fadea this 0 1, playa this"));
}

void TextSeeds(FuzzGame& game) {
    // The first byte picks the table (the order of TextFuzz.cpp).
    Seed(
        "text", "node.txt",
        Joined(
            0,
            Text(
                "events\nstart\tsound sounds\\click.ogg, (tag seen) update\n\ntags\n0\tseen\n1\tkey\n\n"
                "inventory\nkey\t1\tscenes\\ui\\art\\button.png\tA key\n\npuzzles\npuz_tiles\ttiles\t0\t8\n\n"
                "journal\n1\tpage one\t\"A \"\"quoted\"\" line\"\t1\n\ntasks\n1\tfind the key\t(tag "
                "key)\n")));
    Seed("text", "interface.txt", Joined(1, game.SampleFile("text\\interface.txt")));
    Seed("text", "font.txt", Joined(2, game.SampleFile("text\\font.txt")));
    Seed("text", "help.txt", Joined(3, game.SampleFile("text\\help.txt")));
    Seed("text", "credits.txt", Joined(4, game.SampleFile("text\\credits.txt")));
    Seed("text", "map.txt",
         Joined(5, Text("map\nroom_gallery\tgallery\t300\t200\t(tag seen)\nroom_hall\thall\t600\t300\t1\n")));
    Seed(
        "text", "subtitles.txt",
        Joined(6, Text("conv\tline\tchar\ttext\tscript\tstart\tend\nintro\t1\tAnn\tHello there\tnop\t0\t1.5\n"
                       "intro\t2\tLee\tAnd farewell\tnop\t1.5\t3\n")));
}

void BitmapFontSeeds(FuzzGame& game) {
    Seed("bmfont", "title.fnt", game.SampleFile("interface\\fonts\\title.fnt"));
}

void ImageSeeds() {
    sys::Image picture = SolidImage(9, 7, 0x80FF0000);
    picture.pixels[3] = 0xFF00FF00;
    Seed("image", "alpha.png", EncodePng(picture));
    picture.format = sys::PixelFormat::X8R8G8B8;
    Seed("image", "opaque.png", EncodePng(picture));
    Seed("image", "photo.jpg", EncodeJpeg(picture));
    Seed("image", "grey.tga", TgaImage(4, 3, std::vector<uint32_t>(12, 0xFF808080), 8));
    Seed("image", "colour.tga", TgaImage(4, 3, std::vector<uint32_t>(12, 0x80104080), 32));
}

void SaveSeeds() {
    OptionsBlock options;
    options.SetDefaults();
    ProfileRecord profile;
    profile.Clear();
    std::snprintf(profile.name, sizeof profile.name, "%s", "Ann Lee");
    std::snprintf(profile.sceneName, sizeof profile.sceneName, "%s", "room_gallery");
    profile.node = 1;
    profile.mode = 1;
    profile.hintCharge = 45;
    // The tiles' block as a move leaves it: tile numbers, little-endian, the empty cell first.
    for (int i = 0; i < 9; ++i)
        profile.puzzleBlocks[8][4 * i] = uint8_t((i * 4) % 9);
    for (int n = 0; n < 15; ++n)
        profile.puzzleBlocks[n][0] = uint8_t(n + 1);
    std::vector<uint8_t> bytes(OptionsBlock::kFileSize + 2 * ProfileRecord::kFileSize);
    options.Encode(bytes.data());
    profile.Encode(bytes.data() + OptionsBlock::kFileSize);
    std::snprintf(profile.name, sizeof profile.name, "%s", "Bo");
    profile.Encode(bytes.data() + OptionsBlock::kFileSize + ProfileRecord::kFileSize);
    Seed("saves", "two-profiles.bin", bytes);
}

void SoundSeeds(FuzzGame& game) {
    Seed("vorbis", "click.ogg", game.SampleFile("sounds\\click.ogg"));
    Seed("vorbis", "stereo.ogg", EncodeOggVorbis(SineTone(2, 22050, 440.0, 0.2), 2, 22050));
}

void MovieSeeds() {
    TheoraClipSpec spec;
    spec.width = 24;
    spec.height = 16;
    spec.pictureX = 4;
    spec.pictureY = 8;
    spec.frames = 3;
    spec.quality = 20;
    auto picture = [](int frame, int x, int y) {
        return YCbCr{uint8_t(16 + 40 * frame + x), uint8_t(128 + y), 90};
    };
    Seed("theora", "offset.ogv", EncodeOggTheora(spec, picture));
    spec.chroma = ChromaLayout::k444;
    spec.pictureX = spec.pictureY = 0;
    Seed("theora", "full-chroma.ogv", EncodeOggTheora(spec, picture));
    Seed("theora", "with-sound.ogv",
         MovieWithSound(EncodeOggVorbis(SineTone(1, 22050, 440.0, 0.1), 1, 22050), 2));
}

void PackSeeds(FuzzGame& game) {
    PackWriter pack;
    pack.Add("text\\interface.txt", game.SampleFile("text\\interface.txt"));
    pack.Add("text\\font.txt", game.SampleFile("text\\font.txt"));
    pack.Add("text\\empty.txt", std::string());
    Seed("pack", "text.pak", pack.Bytes());
}

// A turned sprite placed beyond the int range: its drawing bounds once reached INT_MIN and one frame took
// 2^31 rows.
void FarSpriteReproducer() {
    ObjectRecord record = Record("scenes\\ui\\art\\button.png", 100, 3e9f, "far");
    record.rotZ = 30;
    record.actions.clear();
    Reproducer("scene", "turned-sprite-beyond-the-int-range.kvi",
               SceneWriter().Show(0).Object(ObjectWriter::Sprite(record)).Done().Bytes());
}

// Files of eight particle systems whose pre-warm is shorter than a frame, so that every frame runs a
// pre-warm's steps, each of whose loads and frames once took milliseconds: systems that seldom spawn, in
// short on and off phases; and systems each as costly as such a record can make it.
void EightSystemReproducers() {
    const char* art = "scenes\\ui\\art\\button.png";
    const auto eight = [&](const std::vector<std::pair<ObjectRecord, ParticleChunk>>& systems) {
        std::vector<uint8_t> file;
        for (const auto& [common, chunk] : systems) {
            const std::vector<uint8_t> record = ObjectWriter::Particles(common, chunk);
            file.insert(file.end(), record.begin(), record.end());
        }
        return file;
    };
    ParticleChunk burst; // a full system at almost every instant, a pre-warm shorter than a frame
    burst.particles = 2048, burst.interval = 1e-6f, burst.prewarm = 0.05f, burst.life = 1e6f;
    ParticleChunk seldom = burst;
    seldom.particles = 0, seldom.countSpread = 1, seldom.life = 1e-4f, seldom.cycling = 1;
    seldom.onTime = 1e-5f, seldom.offTime = 3e-5f;
    std::vector<std::pair<ObjectRecord, ParticleChunk>> systems;
    for (int i = 0; i < 8; ++i) {
        seldom.onTime = 1e-5f * float(i + 1);
        systems.push_back({Record(art, 100.0f * float(i), 300, "seldom"), seldom});
    }
    Reproducer("objects", "eight-systems-that-seldom-spawn.kvo", eight(systems));

    systems.clear();
    ObjectRecord line = Record(art, 100, 100, "line");
    line.points = {{100, 100}, {200, 200}, {300, 300}};
    ParticleChunk dying = burst;
    dying.life = 0;
    systems.push_back({line, dying});
    systems.push_back({Record(art, 200, 100, "lasting"), burst});
    ParticleChunk falling = burst;
    falling.deathMode = 2, falling.gravity = 0, falling.velocityY = 0, falling.velocityXSpread = 0;
    systems.push_back({Record(art, 300, 799.99f, "hovering"), falling});
    ParticleChunk sinking = burst;
    sinking.deathMode = 2;
    systems.push_back({Record(art, 400, 900, "sinking"), sinking});
    systems.push_back({Record(art, 500, 100, "seldom"), seldom});
    ObjectRecord sliver = Record(art, 0, 0, "sliver");
    sliver.right = sliver.bottom = 0;
    for (int32_t x = 0; x < 2000; x += 2)
        sliver.points.push_back({x, 0});
    sliver.points.push_back({2000, 1});
    systems.push_back({sliver, dying});
    ObjectRecord teeth = Record(art, 0, 0, "teeth");
    teeth.right = teeth.bottom = 0;
    for (int32_t k = 0; k < 2000; ++k)
        teeth.points.push_back({4 * k, k % 2 == 1 ? 1000 : 0});
    systems.push_back({teeth, dying});
    ParticleChunk pulled = dying;
    pulled.particles = 16, pulled.attraction = 0.5f;
    systems.push_back({sliver, pulled});
    Reproducer("objects", "eight-systems-each-beyond-its-budget-in-every-frame.kvo", eight(systems));
}

// A file of systems as heavy as the records authors write get: rain of two drops a millisecond,
// pre-warmed five minutes, that fills its system and dies as it falls, and a zigzag of the most points an
// author draws whose edges cross the most rows a polygon's mask is made for.
void HeaviestSystemsReproducer() {
    const char* art = "scenes\\ui\\art\\button.png";
    std::vector<uint8_t> file;
    const auto add = [&](const ObjectRecord& common, const ParticleChunk& chunk) {
        const std::vector<uint8_t> record = ObjectWriter::Particles(common, chunk);
        file.insert(file.end(), record.begin(), record.end());
    };
    ObjectRecord rain = Record(art, 683, 0, "rain");
    rain.right = rain.bottom = 0;
    ParticleChunk drops;
    drops.particles = 2, drops.interval = 0.001f, drops.prewarm = 300, drops.deathMode = 2;
    drops.velocityY = 500, drops.velocityYSpread = 400, drops.areaWidth = 1366, drops.life = 100;
    add(rain, drops);
    ObjectRecord zigzag = Record(art, 0, 0, "zigzag");
    zigzag.right = zigzag.bottom = 0;
    for (int32_t k = 0; k < 8192; ++k)
        zigzag.points.push_back({k, k % 2 == 1 ? 512 : 0});
    ParticleChunk inside;
    inside.particles = 10, inside.interval = 0.01f, inside.life = 0.5f, inside.prewarm = 5;
    add(zigzag, inside);
    Reproducer("objects", "heaviest-systems-authors-write.kvo", file);
}

// Values from damaged object records that once reached a float-to-int conversion out of range (undefined)
// or an integer overflow: a scroll speed of 10^30, particles spawned over a box as wide as the int range, and
// particles drawn towards a point beyond it; and settings that once made each frame take seconds.
void ObjectReproducers() {
    const char* art = "scenes\\ui\\art\\button.png";
    SpriteChunk racing;
    racing.scrollMode = 1;
    racing.scrollSpeed = 1e30f;
    Reproducer("objects", "scroll-speed-beyond-the-int-range.kvo",
               ObjectWriter::Sprite(Record(art, 10, 10, "racing"), racing));
    ObjectRecord wide = Record(art, 0, 0, "wide");
    wide.left = INT32_MIN;
    wide.top = INT32_MIN;
    wide.right = INT32_MAX;
    wide.bottom = INT32_MAX;
    ParticleChunk sparks;
    sparks.spawnShape = 2; // an ellipse in the box
    Reproducer("objects", "particles-over-the-whole-int-range.kvo", ObjectWriter::Particles(wide, sparks));
    // Particles drawn towards their system, placed beyond the int range and without a hit area.
    ObjectRecord far = Record(art, 3e30f, -3e30f, "drawn");
    far.right = far.bottom = 0;
    ParticleChunk drawn;
    drawn.attraction = 0.5f;
    Reproducer("objects", "particles-drawn-towards-a-point-beyond-the-int-range.kvo",
               ObjectWriter::Particles(far, drawn));
    // A spawn interval near 0 with a pre-warm time shorter than a frame (so each frame is simulated in a
    // thousand steps), particles that die at once and a spawn polygon with no area: each step spawned a
    // full system and tested 64 points for each particle, some 10^8 tests a frame.
    ObjectRecord line = Record(art, 100, 100, "crawling");
    line.points = {{100, 100}, {200, 200}, {300, 300}};
    ParticleChunk crawling;
    crawling.particles = 2048;
    crawling.interval = 1e-6f;
    crawling.life = 0;
    crawling.prewarm = 0.05f;
    Reproducer("objects", "particles-spawned-at-every-instant-from-a-line.kvo",
               ObjectWriter::Particles(line, crawling));
    EightSystemReproducers();
    HeaviestSystemsReproducer();
}

void MovieReproducers() {
    TheoraClipSpec spec;
    spec.frames = 3;
    auto grey = [](int, int, int) { return YCbCr{128, 128, 128}; };
    auto packets = VideoPackets(EncodeOggTheora(spec, grey));
    // A first frame the decoder refuses (its reserved bits set): its planes were converted all the same.
    const std::vector<uint8_t> refused = {0x00, 0x70, 0x00, 0x00};
    auto undecodable = packets;
    undecodable.insert(undecodable.begin() + 3, refused);
    Reproducer("theora", "first-frame-that-does-not-decode.ogv", OggOfVideoPackets(undecodable));
    // A picture of 32 by 32 in a coded frame of 65535 by 65535 blocks: the decoder allocated for the frame.
    auto huge = packets;
    for (int at : {10, 12})
        huge[0][at] = huge[0][at + 1] = 0xFF;
    Reproducer("theora", "coded-frame-of-gigabytes.ogv", OggOfVideoPackets(huge));
}

// A JPEG whose Huffman table lists 257 symbols: the decoder wrote past its tables while reading the header.
void JpegReproducer() {
    Reproducer("image", "huffman-table-of-257-symbols.jpg", JpegHeaderWithHuffmanTable(257));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds CORPORA REPRODUCERS\n");
        return 2;
    }
    g_corpora = argv[1];
    g_reproducers = argv[2];
    FuzzGame game(FuzzGame::Art::AsSampled);
    SceneSeeds(game);
    ObjectSeeds();
    PolygonSeeds();
    ScriptSeeds();
    TextSeeds(game);
    BitmapFontSeeds(game);
    ImageSeeds();
    SaveSeeds();
    SoundSeeds(game);
    MovieSeeds();
    PackSeeds(game);
    FarSpriteReproducer();
    ObjectReproducers();
    MovieReproducers();
    JpegReproducer();
    return 0;
}
