#include "SceneSource.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sstream>

namespace {

float ParseFloat(const std::string& text, bool& ok) {
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    ok = ok && !text.empty() && !*end;
    return value;
}

// "a,b,c" into exactly `count` numbers.
std::vector<float> ParseList(const std::string& text, size_t count, bool& ok) {
    std::vector<float> values;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ','))
        values.push_back(ParseFloat(part, ok));
    ok = ok && values.size() == count;
    values.resize(count);
    return values;
}

// The record and chunks of one object line: "<kind> <image> key=value ...".
bool BuildObject(const std::vector<std::string>& words, std::vector<uint8_t>& record, std::string& error) {
    if (words.size() < 2) {
        error = "an object needs its image path";
        return false;
    }
    ObjectRecord object;
    object.name = words[1];
    SpriteChunk sprite;
    HotSpotChunk hotSpot;
    ItemChunk item;
    bool ok = true;
    for (size_t i = 2; i < words.size(); ++i) {
        size_t equals = words[i].find('=');
        if (equals == std::string::npos) {
            error = "\"" + words[i] + "\" is not key=value";
            return false;
        }
        std::string key = words[i].substr(0, equals), value = words[i].substr(equals + 1);
        if (key == "x")
            object.x = ParseFloat(value, ok);
        else if (key == "y")
            object.y = ParseFloat(value, ok);
        else if (key == "z")
            object.z = ParseFloat(value, ok);
        else if (key == "scale")
            object.scaleX = object.scaleY = ParseFloat(value, ok);
        else if (key == "sx")
            object.scaleX = ParseFloat(value, ok);
        else if (key == "sy")
            object.scaleY = ParseFloat(value, ok);
        else if (key == "rot") // degrees, clockwise on the screen
            sprite.rotZ = object.rotZ = ParseFloat(value, ok) * std::numbers::pi_v<float> / 180.0f;
        else if (key == "blend")
            sprite.blendMode = int16_t(ParseFloat(value, ok));
        else if (key == "scroll")
            sprite.scrollMode = int16_t(ParseFloat(value, ok));
        else if (key == "speed")
            sprite.scrollSpeed = ParseFloat(value, ok);
        else if (key == "pivot") {
            std::vector<float> p = ParseList(value, 2, ok);
            object.pivotX = p[0];
            object.pivotY = p[1];
        } else if (key == "tint") {
            std::vector<float> t = ParseList(value, 4, ok);
            object.tintR = t[0];
            object.tintG = t[1];
            object.tintB = t[2];
            object.tintA = t[3];
        } else if (key == "rect") {
            std::vector<float> r = ParseList(value, 4, ok);
            object.left = int32_t(r[0]);
            object.top = int32_t(r[1]);
            object.right = int32_t(r[2]);
            object.bottom = int32_t(r[3]);
        } else if (key == "label")
            object.label = value;
        else if (key == "action")
            object.action = value;
        else if (key == "visible")
            object.visibleIf = value;
        else if (key == "sound")
            object.sound = value;
        else if (key == "cursor")
            object.defaultCursor = int16_t(ParseFloat(value, ok));
        else if (key == "highlight")
            hotSpot.highlight = value;
        else if (key == "hover")
            hotSpot.hoverSound = value;
        else if (key == "click")
            hotSpot.clickSound = value;
        else {
            error = "unknown key \"" + key + "\"";
            return false;
        }
        if (!ok) {
            error = "bad value in \"" + words[i] + "\"";
            return false;
        }
    }
    const std::string& kind = words[0];
    if (kind == "sprite")
        record = ObjectWriter::Sprite(object, sprite);
    else if (kind == "hotspot")
        record = ObjectWriter::HotSpot(object, sprite, hotSpot);
    else if (kind == "item")
        record = ObjectWriter::Item(object, sprite, item);
    return true;
}

} // namespace

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        bool commentMark = c == '#' && (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t');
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

bool CompileScene(const std::string& source, std::string& name, std::vector<uint8_t>& bytes,
                  std::string& error) {
    SceneWriter scene;
    SceneWriter::Pairs music, enter, hints, timers;
    std::vector<std::vector<uint8_t>> objects;
    std::stringstream lines(source);
    std::string line;
    int number = 0;
    name.clear();
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::vector<std::string> words = SplitWords(line);
        if (words.empty())
            continue;
        const std::string& verb = words[0];
        if (verb == "scene" && words.size() == 2) {
            name = words[1];
            scene.Scen(name);
        } else if ((verb == "show" || verb == "load" || verb == "scroll") && words.size() == 2) {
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
        } else if (verb == "sprite" || verb == "hotspot" || verb == "item") {
            std::vector<uint8_t> record;
            std::string why;
            if (!BuildObject(words, record, why))
                return fail(why);
            objects.push_back(std::move(record));
        } else {
            return fail("not understood: \"" + line + "\"");
        }
    }
    if (name.empty())
        return fail("the description has no \"scene NAME\" line");
    if (name.find('_') == std::string::npos)
        return fail("a scene name holds an underscore after its folder (menu_splash)");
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
