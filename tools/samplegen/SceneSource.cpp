/*
 * Compiles the line-based text description of a scene, or of a bare list of objects, into the byte
 * records built by SceneWriter and ObjectWriter. ReadStatements splits the text into statements
 * and folds indented lines into the statement above as children. CompileScene handles each
 * statement by its first word and sends every object kind to BuildObject. BuildObject fills one
 * ObjectSource that holds every chunk, running each key=value word through ApplyWords and the
 * Setters table, then passes only the chunks of its kind to the matching ObjectWriter call. The
 * first failure stops compilation with a "line N: why" error.
 */
#include "SceneSource.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

namespace {

float ParseFloat(const std::string& text, bool& ok) {
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    // Clears ok on empty text or on anything left after the number, so "12px" is rejected. ok is
    // only ever cleared, never set, so one bad part of a list fails the whole list.
    ok = ok && !text.empty() && !*end;
    return value;
}

// Whole numbers also in hex ("0x240"), as animation and keyframe flags are written.
int32_t ParseInt(const std::string& text, bool& ok) {
    char* end = nullptr;
    // Base 0 lets strtol read "0x240" as 576 and a leading 0 as octal, so "010" gives 8. The
    // result is cast to int32_t, and most callers narrow it further.
    long value = std::strtol(text.c_str(), &end, 0);
    ok = ok && !text.empty() && !*end;
    return int32_t(value);
}

// "a,b,c" into exactly `count` numbers.
std::vector<float> ParseList(const std::string& text, size_t count, bool& ok) {
    std::vector<float> values;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ','))
        values.push_back(ParseFloat(part, ok));
    // A wrong count clears ok, and the resize then pads with zeros or drops extras so callers can
    // index every slot: "5" for count 2 yields {5, 0} with ok false. An empty part, as in "1,,2",
    // fails in ParseFloat.
    ok = ok && values.size() == count;
    values.resize(count);
    return values;
}

// "x,y;x,y;..." into points.
std::vector<std::pair<int32_t, int32_t>> ParsePoints(const std::string& text, bool& ok) {
    std::vector<std::pair<int32_t, int32_t>> points;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ';')) {
        std::vector<float> xy = ParseList(part, 2, ok);
        // Coordinates are truncated toward zero, so "1.9,-2.9" becomes (1, -2). Empty text gives
        // no points and leaves ok untouched.
        points.emplace_back(int32_t(xy[0]), int32_t(xy[1]));
    }
    return points;
}

// Everything one object line can set, for every kind; each kind writes the chunks it has.
struct ObjectSource {
    // Name, placement, tint, hit area and the text lists; every kind's writer receives this
    // record.
    ObjectRecord record;
    SpriteChunk sprite;
    HotSpotChunk hotSpot;
    ItemChunk item;
    AnimChunk anim;
    // Settings of a keyframes object; BuildObject appends one KeyframeRecord to its keys for each
    // "key" child line.
    ConceptChunk keyframes;
    GridChunk grid;
    ParticleChunk particles;
    MovieChunk movie;
    FrameChunk frame; // of a keyframe line
};

using Setter = std::function<void(ObjectSource&, const std::string&, bool&)>;

// Converts degrees to radians: 90 gives about 1.5708.
float Degrees(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

const std::map<std::string, Setter>& Setters() {
    // The function-local static builds the table once, on the first call. Each setter parses one
    // value string and may clear ok but never sets it.
    static const std::map<std::string, Setter> kSetters = [] {
        std::map<std::string, Setter> s;
        // Turns a pointer to a float member of ObjectRecord into a setter that parses the value
        // into that member of the object's record.
        auto f = [](float ObjectRecord::*field) {
            return [field](ObjectSource& o, const std::string& v, bool& ok) {
                o.record.*field = ParseFloat(v, ok);
            };
        };
        s["x"] = f(&ObjectRecord::x);
        s["y"] = f(&ObjectRecord::y);
        s["z"] = f(&ObjectRecord::z);
        s["sx"] = f(&ObjectRecord::scaleX);
        s["sy"] = f(&ObjectRecord::scaleY);
        // Sets both axes at once. A later sx or sy overrides just that axis, because words are
        // applied in order.
        s["scale"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.record.scaleX = o.record.scaleY = ParseFloat(v, ok);
        };
        // Degrees, clockwise on the screen.
        s["rot"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            // Stored in both the record and the sprite chunk, so either writer gets the angle:
            // rot=90 stores about 1.5708.
            o.sprite.rotZ = o.record.rotZ = Degrees(ParseFloat(v, ok));
        };
        s["pivot"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> p = ParseList(v, 2, ok);
            o.record.pivotX = p[0], o.record.pivotY = p[1];
        };
        s["offset"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> p = ParseList(v, 2, ok);
            o.record.offsetX = p[0], o.record.offsetY = p[1];
        };
        s["tint"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> t = ParseList(v, 4, ok);
            o.record.tintR = t[0], o.record.tintG = t[1], o.record.tintB = t[2], o.record.tintA = t[3];
        };
        s["rect"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> r = ParseList(v, 4, ok);
            // Corners are truncated to whole pixels.
            o.record.left = int32_t(r[0]), o.record.top = int32_t(r[1]);
            o.record.right = int32_t(r[2]), o.record.bottom = int32_t(r[3]);
        };
        s["points"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.record.points = ParsePoints(v, ok);
        };
        // Text keys copy the value as written and cannot fail, so "label=" sets an empty label.
        s["label"] = [](ObjectSource& o, const std::string& v, bool&) { o.record.label = v; };
        s["action"] = [](ObjectSource& o, const std::string& v, bool&) { o.record.action = v; };
        s["visible"] = [](ObjectSource& o, const std::string& v, bool&) { o.record.visibleIf = v; };
        s["sound"] = [](ObjectSource& o, const std::string& v, bool&) { o.record.sound = v; };
        s["soundflag"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            // The cast keeps the low 8 bits, so soundflag=300 stores 44.
            o.record.soundFlag = uint8_t(ParseInt(v, ok));
        };
        s["soundframe"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.record.soundFrame = int16_t(ParseInt(v, ok));
        };
        s["cursor"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.record.defaultCursor = int16_t(ParseInt(v, ok));
        };
        s["nodrag"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.record.noDrag = uint8_t(ParseInt(v, ok));
        };
        s["notpickable"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.record.notPickable = uint8_t(ParseInt(v, ok));
        };
        s["group"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.record.groupId = int16_t(ParseInt(v, ok));
        };
        // Sprites: blend 1 additive, 2 multiply, 4 screen; particle systems keep theirs in their own chunk.
        s["blend"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.sprite.blendMode = int16_t(ParseInt(v, ok));
            // The same number goes to both chunks; the particle copy is narrowed to 8 bits.
            o.particles.blendMode = uint8_t(o.sprite.blendMode);
        };
        s["scroll"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.sprite.scrollMode = int16_t(ParseInt(v, ok));
        };
        s["speed"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.sprite.scrollSpeed = ParseFloat(v, ok);
        };
        // Hot spots and findable items.
        s["highlight"] = [](ObjectSource& o, const std::string& v, bool&) { o.hotSpot.highlight = v; };
        s["hover"] = [](ObjectSource& o, const std::string& v, bool&) { o.hotSpot.hoverSound = v; };
        s["click"] = [](ObjectSource& o, const std::string& v, bool&) { o.hotSpot.clickSound = v; };
        s["multipart"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.item.multiPart = int16_t(ParseInt(v, ok));
        };
        s["always"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.item.alwaysListed = int16_t(ParseInt(v, ok));
        };
        // Frame animations.
        s["flags"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            // Set for both frame animations and keyframe objects; only the chunk of the object's
            // own kind is written.
            o.anim.flags = o.keyframes.flags = ParseInt(v, ok);
        };
        s["fps"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.anim.framesPerSecond = ParseFloat(v, ok);
        };
        s["delay"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.anim.delay = ParseFloat(v, ok);
        };
        s["loops"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.anim.loops = int16_t(ParseInt(v, ok));
        };
        s["step"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.anim.stepFrames = int16_t(ParseInt(v, ok));
        };
        s["start"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            // Like flags, it fills both the animation and the keyframe chunk.
            o.anim.startFrame = o.keyframes.startKey = int16_t(ParseInt(v, ok));
        };
        s["sounddir"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.anim.soundDirection = int16_t(ParseInt(v, ok));
        };
        s["delayspread"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.anim.delaySpread = ParseFloat(v, ok);
        };
        s["loopspread"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.anim.loopSpread = int16_t(ParseInt(v, ok));
        };
        // Keyframe objects and their keys.
        s["timescale"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.keyframes.timeScale = ParseFloat(v, ok);
        };
        s["hold"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.keyframes.hold = ParseFloat(v, ok);
        };
        s["repeats"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.keyframes.repeats = int16_t(ParseInt(v, ok));
        };
        s["holdspread"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.keyframes.holdSpread = ParseFloat(v, ok);
        };
        s["repeatspread"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.keyframes.repeatSpread = int16_t(ParseInt(v, ok));
        };
        s["duration"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.frame.duration = ParseFloat(v, ok);
        };
        s["tween"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.frame.tweenToNext = int16_t(ParseInt(v, ok));
        };
        s["crossfade"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.frame.crossFade = int16_t(ParseInt(v, ok));
        };
        s["ease"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.frame.easePower = ParseFloat(v, ok);
        };
        s["easein"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.frame.easeIn = int16_t(ParseInt(v, ok));
        };
        s["easeout"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.frame.easeOut = int16_t(ParseInt(v, ok));
        };
        // Walk grids: "blocked=c0,r0,c1,r1" blocks the cells of that range (inclusive); it may repeat.
        s["cellsize"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.grid.cellSize = int16_t(ParseInt(v, ok));
        };
        s["origin"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> p = ParseList(v, 2, ok);
            o.grid.originX = int16_t(p[0]), o.grid.originY = int16_t(p[1]);
        };
        s["blocked"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> r = ParseList(v, 4, ok);
            // The grid is 64 by 64 cells stored column by column, at index column * 64 + row.
            // resize only pads a shorter list up to 4096, so cells set by an earlier blocked word
            // stay set.
            o.grid.cells.resize(4096, 0);
            // Upper bounds are cut at 63. For example, blocked=2,0,3,1 sets cells 128, 129, 192
            // and 193, and a range whose end is below its start sets nothing.
            for (int c = int(r[0]); c <= int(r[2]) && c < 64; ++c)
                for (int row = int(r[1]); row <= int(r[3]) && row < 64; ++row)
                    o.grid.cells[size_t(c) * 64 + row] = 1;
        };
        // Video objects.
        s["loop"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            o.movie.loop = uint8_t(ParseInt(v, ok));
        };
        // Particle systems: the 'SYST' fields by name.
        auto pf = [](float ParticleChunk::*field) {
            return [field](ObjectSource& o, const std::string& v, bool& ok) {
                o.particles.*field = ParseFloat(v, ok);
            };
        };
        auto pi = [](int16_t ParticleChunk::*field) {
            return [field](ObjectSource& o, const std::string& v, bool& ok) {
                o.particles.*field = int16_t(ParseInt(v, ok));
            };
        };
        s["p.colour"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> c = ParseList(v, 3, ok);
            o.particles.red = c[0], o.particles.green = c[1], o.particles.blue = c[2];
        };
        s["p.velocity"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> c = ParseList(v, 2, ok);
            o.particles.velocityX = c[0], o.particles.velocityY = c[1];
        };
        s["p.spread"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> c = ParseList(v, 2, ok);
            o.particles.velocityXSpread = int16_t(c[0]), o.particles.velocityYSpread = int16_t(c[1]);
        };
        s["p.area"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> c = ParseList(v, 2, ok);
            o.particles.areaWidth = int16_t(c[0]), o.particles.areaHeight = int16_t(c[1]);
        };
        s["p.sway"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> c = ParseList(v, 4, ok);
            o.particles.swayXAmplitude = c[0], o.particles.swayXRate = c[1];
            o.particles.swayYAmplitude = c[2], o.particles.swayYRate = c[3];
        };
        s["p.cycle"] = [](ObjectSource& o, const std::string& v, bool& ok) {
            std::vector<float> c = ParseList(v, 2, ok);
            // Giving any p.cycle also turns cycling on.
            o.particles.cycling = 1, o.particles.onTime = c[0], o.particles.offTime = c[1];
        };
        s["p.count"] = pi(&ParticleChunk::particles);
        s["p.countspread"] = pi(&ParticleChunk::countSpread);
        s["p.death"] = pi(&ParticleChunk::deathMode);
        s["p.spinspread"] = pi(&ParticleChunk::spinSpread);
        s["p.shape"] = pi(&ParticleChunk::spawnShape);
        s["p.interval"] = pf(&ParticleChunk::interval);
        s["p.scale"] = pf(&ParticleChunk::scale);
        s["p.scalespread"] = pf(&ParticleChunk::scaleSpread);
        s["p.life"] = pf(&ParticleChunk::life);
        s["p.gravity"] = pf(&ParticleChunk::gravity);
        s["p.fadein"] = pf(&ParticleChunk::fadeIn);
        s["p.fadeout"] = pf(&ParticleChunk::fadeOut);
        s["p.spin"] = pf(&ParticleChunk::spin);
        s["p.grow"] = pf(&ParticleChunk::growTime);
        s["p.shrink"] = pf(&ParticleChunk::shrinkTime);
        s["p.prewarm"] = pf(&ParticleChunk::prewarm);
        s["p.alpha"] = pf(&ParticleChunk::alpha);
        return s;
    }();
    return kSetters;
}

// "kind@CONDITION=VALUE" adds a pair to the label, action or cursor list.
bool SetPair(ObjectSource& o, const std::string& key, const std::string& value) {
    // Splits at the first '@': "label@HAS_KEY" gives the list "label" and the condition "HAS_KEY".
    // The value is kept as text, even for cursors. Any other list name returns false, and
    // ApplyWords reports that as a bad value.
    size_t at = key.find('@');
    std::string list = key.substr(0, at), condition = key.substr(at + 1);
    if (list == "label")
        o.record.labels.emplace_back(condition, value);
    else if (list == "action")
        o.record.actions.emplace_back(condition, value);
    else if (list == "cursor")
        o.record.cursors.emplace_back(condition, value);
    else
        return false;
    return true;
}

bool ApplyWords(ObjectSource& o, const std::vector<std::string>& words, size_t first, std::string& error) {
    for (size_t i = first; i < words.size(); ++i) {
        // Splits at the first '=', so the value may itself hold more '=' signs.
        size_t equals = words[i].find('=');
        if (equals == std::string::npos) {
            error = "\"" + words[i] + "\" is not key=value";
            return false;
        }
        std::string key = words[i].substr(0, equals), value = words[i].substr(equals + 1);
        bool ok = true;
        // A key holding '@' is a conditional pair and skips the Setters table.
        if (key.find('@') != std::string::npos) {
            ok = SetPair(o, key, value);
        } else {
            auto setter = Setters().find(key);
            if (setter == Setters().end()) {
                error = "unknown key \"" + key + "\"";
                return false;
            }
            setter->second(o, value, ok);
        }
        if (!ok) {
            error = "bad value in \"" + words[i] + "\"";
            return false;
        }
    }
    return true;
}

// "path" has no branch of its own in BuildObject; the final else writes it.
const char* const kKinds[] = {"sprite",    "hotspot", "item",  "anim", "keyframes",
                              "particles", "grid",    "movie", "path"};

bool IsObjectKind(const std::string& word) {
    for (const char* kind : kKinds)
        if (word == kind)
            return true;
    return false;
}

// The record of one object statement: "<kind> <name> key=value ...", its indented lines adding keys, or for
// keyframe objects, one "key <image> key=value ..." line per keyframe.
bool BuildObject(const SourceStatement& statement, std::vector<uint8_t>& record, std::string& error) {
    const std::vector<std::string>& words = statement.words;
    if (words.size() < 2) {
        error = "an object needs its name (the image path of most kinds)";
        return false;
    }
    ObjectSource o;
    o.record.name = words[1];
    // Words on the statement line are applied first, then each child line in order, so a key
    // repeated on a later line overrides the earlier value.
    if (!ApplyWords(o, words, 2, error))
        return false;
    const std::string& kind = words[0];
    for (const std::vector<std::string>& child : statement.children) {
        // child[0] is safe because ReadStatements never keeps an empty line. Each key starts from
        // a fresh ObjectSource, and only its record, sprite and frame are kept, so a key inherits
        // nothing from the object or from earlier keys. For any other kind, a "key" line goes to
        // ApplyWords and fails as not key=value.
        if (kind == "keyframes" && child[0] == "key") {
            if (child.size() < 2) {
                error = "a keyframe needs its image";
                return false;
            }
            ObjectSource key;
            key.record.name = child[1];
            if (!ApplyWords(key, child, 2, error))
                return false;
            o.keyframes.keys.push_back(KeyframeRecord{key.record, key.sprite, key.frame});
        } else if (!ApplyWords(o, child, 0, error)) {
            return false;
        }
    }
    // Each writer receives the record plus only its kind's chunks. The final else serves "path",
    // since both callers check IsObjectKind before calling BuildObject.
    if (kind == "sprite")
        record = ObjectWriter::Sprite(o.record, o.sprite);
    else if (kind == "hotspot")
        record = ObjectWriter::HotSpot(o.record, o.sprite, o.hotSpot);
    else if (kind == "item")
        record = ObjectWriter::Item(o.record, o.sprite, o.item);
    else if (kind == "anim")
        record = ObjectWriter::Anim(o.record, o.sprite, o.anim);
    else if (kind == "keyframes")
        record = ObjectWriter::Concept(o.record, o.keyframes);
    else if (kind == "particles")
        record = ObjectWriter::Particles(o.record, o.particles);
    else if (kind == "grid")
        record = ObjectWriter::Grid(o.record, o.grid);
    else if (kind == "movie")
        record = ObjectWriter::Movie(o.record, o.sprite, o.movie);
    else
        record = ObjectWriter::Path(o.record, o.sprite);
    return true;
}

std::string LineError(int line, const std::string& why) {
    return "line " + std::to_string(line) + ": " + why;
}

} // namespace

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // A '#' starts a comment only outside quotes, at the start of a word, and when followed by
        // a space, a tab or the end of the line. So "#ff0000" and "a#b" stay words.
        bool commentMark = c == '#' && (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t');
        // Quote marks are dropped and toggle quoting, which keeps spaces inside: "a b"c gives the
        // single word a bc, and "" gives an empty word. An unclosed quote runs to the end of the
        // line.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (!quoted && commentMark && !inWord) {
            break;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

std::vector<SourceStatement> ReadStatements(const std::string& source) {
    std::vector<SourceStatement> statements;
    std::stringstream lines(source);
    std::string line;
    // Every line is counted, including blank and comment-only lines, so errors point at the real
    // line of the source.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::vector<std::string> words = SplitWords(line);
        // A lone backslash at the end of a line only says that indented lines follow.
        if (!words.empty() && words.back() == "\\")
            words.pop_back();
        if (words.empty())
            continue;
        // Indentation is read from the raw line; line[0] is safe because a line with words is not
        // empty. An indented line before any statement starts a statement of its own.
        bool indented = line[0] == ' ' || line[0] == '\t';
        if (indented && !statements.empty()) {
            statements.back().children.push_back(std::move(words));
            statements.back().childLines.push_back(number);
        } else {
            statements.push_back(SourceStatement{std::move(words), {}, number, {}});
        }
    }
    return statements;
}

bool CompileScene(const std::string& source, std::string& path, std::vector<uint8_t>& bytes,
                  std::string& error) {
    SceneWriter scene;
    // These lists are filled while reading and written only after every statement. Their lines may
    // therefore appear anywhere, and each list keeps its source order.
    SceneWriter::Pairs music, enter, hints, timers;
    std::vector<std::vector<uint8_t>> objects;
    std::string name;
    // Cleared first so a path from an earlier call never carries over. After a failure it may
    // still hold a value read from this source.
    path.clear();
    for (const SourceStatement& statement : ReadStatements(source)) {
        const std::vector<std::string>& words = statement.words;
        // ReadStatements never returns an empty statement, so words[0] is safe.
        const std::string& verb = words[0];
        // Each verb needs its exact word count; a known verb with the wrong count falls through to
        // "not understood".
        if (verb == "scene" && words.size() == 2) {
            name = words[1];
            scene.Scen(name);
        } else if (verb == "file" && words.size() == 2) {
            path = words[1];
        } else if ((verb == "show" || verb == "load" || verb == "scroll") && words.size() == 2) {
            // atoi returns 0 for a non-number, so "show yes" writes 0 without an error.
            int16_t value = int16_t(std::atoi(words[1].c_str()));
            verb == "show" ? scene.Show(value) : verb == "load" ? scene.Load(value) : scene.Scrl(value);
        } else if (verb == "puzzle" && words.size() == 2) {
            scene.Puzz(words[1]);
        } else if (verb == "previous" && words.size() == 2) {
            scene.Prev(words[1]);
        } else if ((verb == "music" || verb == "enter" || verb == "hint" || verb == "timer") &&
                   words.size() == 3) {
            SceneWriter::Pairs& list = verb == "music"   ? music
                                       : verb == "enter" ? enter
                                       : verb == "hint"  ? hints
                                                         : timers;
            list.emplace_back(words[1], words[2]);
        } else if (IsObjectKind(verb)) {
            std::vector<uint8_t> record;
            std::string why;
            if (!BuildObject(statement, record, why)) {
                error = LineError(statement.line, why);
                return false;
            }
            objects.push_back(std::move(record));
        } else {
            error = LineError(statement.line, "not understood: \"" + verb + "\"");
            return false;
        }
    }
    if (name.empty()) {
        error = "the description has no \"scene NAME\" line";
        return false;
    }
    if (path.empty()) {
        // With no file line, the path comes from the scene name: the folder is the text before the
        // first underscore, so scene menu_splash gives scenes\menu\menu_splash.kvi.
        if (name.find('_') == std::string::npos) {
            error = "a scene name holds an underscore after its folder (menu_splash)";
            return false;
        }
        path = "scenes\\" + name.substr(0, name.find('_')) + "\\" + name + ".kvi";
    }
    // Written after everything the loop wrote, in a fixed order: music, enter events, hints,
    // timers, then the objects in source order, then Done.
    if (!music.empty())
        scene.Musc(music);
    if (!enter.empty())
        scene.Evnt(enter);
    if (!hints.empty())
        scene.Hint(hints);
    if (!timers.empty())
        scene.Skip(timers);
    for (const std::vector<uint8_t>& record : objects)
        scene.Object(record);
    scene.Done();
    bytes = scene.Bytes();
    return true;
}

bool CompileObjects(const std::string& source, std::vector<uint8_t>& bytes, std::string& error) {
    // An object file is the object records back to back, ended by a zero 32-bit word; an empty
    // source gives only that zero.
    ByteWriter out;
    for (const SourceStatement& statement : ReadStatements(source)) {
        std::vector<uint8_t> record;
        std::string why;
        // Scene verbs such as scene or music are refused here, and the first refusal ends
        // compilation.
        if (!IsObjectKind(statement.words[0])) {
            error = LineError(statement.line, "an object file holds objects only");
            return false;
        }
        if (!BuildObject(statement, record, why)) {
            error = LineError(statement.line, why);
            return false;
        }
        out.Bytes(record);
    }
    out.Int32(0);
    bytes = out.Data();
    return true;
}
