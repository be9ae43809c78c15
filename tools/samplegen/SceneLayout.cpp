#include "SceneLayout.h"

#include "SceneSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
// A close-up clips what it draws below this depth to its frame's inside...
constexpr float kUnclippedDepth = 4000;
// ...which is the frame's picture shrunk by this much on every side.
constexpr int kFrameInset = 25;
// The middle columns of the screen that a 4:3 display shows in full screen (1024 of them on a 1024 by 768
// display; 1280 on 1280 by 1024 shows more): what a player must click lies within them.
constexpr int kMiddleLeft = (kScreenWidth - 1024) / 2;
constexpr int kMiddleRight = kScreenWidth - kMiddleLeft;

// An object of the scene, where the scene puts it, with what makes it answer the player.
struct PlacedPicture {
    std::string kind, name;
    int line = 0;
    float x = 0, y = 0, z = 0;
    float scaleX = 1, scaleY = 1;
    float turn = 0; // degrees
    bool turned = false;
    const sys::Image* picture = nullptr;
    std::vector<float> rect, points;           // of the record, as written
    bool notPickable = false, answers = false; // answers: an action, a label or a cursor
    std::vector<std::string> labels;           // the default one and those of its conditions
    std::string visible;                       // the condition list that shows it
};

bool Holds(const std::string& name, const std::string& part) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find(part) != std::string::npos;
}

// "L,T,R,B" or "X,Y;X,Y;..." as the numbers in it.
std::vector<float> Numbers(const std::string& text) {
    std::vector<float> numbers;
    const char* at = text.c_str();
    while (*at) {
        char* end = nullptr;
        const float number = std::strtof(at, &end);
        if (end == at) {
            ++at;
            continue;
        }
        numbers.push_back(number);
        at = end;
    }
    return numbers;
}

void ApplyKey(PlacedPicture& placed, const std::string& word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos)
        return;
    const std::string key = word.substr(0, equals);
    const std::string text = word.substr(equals + 1);
    const float value = std::strtof(text.c_str(), nullptr);
    const std::string list = key.substr(0, key.find('@'));
    if (list == "action" || list == "label")
        placed.answers = placed.answers || !text.empty();
    if (list == "label" && !text.empty())
        placed.labels.push_back(text);
    else if (list == "cursor")
        placed.answers = placed.answers || value != 0;
    if (key == "x")
        placed.x = value;
    else if (key == "y")
        placed.y = value;
    else if (key == "z")
        placed.z = value;
    else if (key == "scale")
        placed.scaleX = placed.scaleY = value;
    else if (key == "sx")
        placed.scaleX = value;
    else if (key == "sy")
        placed.scaleY = value;
    else if (key == "rot")
        placed.turn = value, placed.turned = value != 0;
    else if (key == "notpickable")
        placed.notPickable = value != 0;
    else if (key == "visible")
        placed.visible = text;
    else if (key == "rect")
        placed.rect = Numbers(text);
    else if (key == "points")
        placed.points = Numbers(text);
}

// The kinds of object a scene places on the screen (a walk grid, a path and particles take no clicks).
bool IsPlacedKind(const std::string& kind) {
    return kind == "sprite" || kind == "item" || kind == "anim" || kind == "hotspot" || kind == "movie" ||
           kind == "keyframes";
}

// How many of the picture's covered pixels there are, and how many of them land where `counts` says, the
// picture scaled about its centre as the scene draws it.
struct InkCount {
    long total = 0, counted = 0;
};
InkCount CountInk(const PlacedPicture& placed, float dx, float dy,
                  const std::function<bool(float x, float y)>& counts) {
    const sys::Image& picture = *placed.picture;
    const bool opaque = picture.format == sys::PixelFormat::X8R8G8B8;
    const float cx = float(picture.width) / 2, cy = float(picture.height) / 2;
    InkCount ink;
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            if (!opaque && (picture.pixels[size_t(py) * size_t(picture.width) + size_t(px)] >> 24) == 0)
                continue;
            const float x = dx + placed.x + cx + (float(px) + 0.5f - cx) * placed.scaleX;
            const float y = dy + placed.y + cy + (float(py) + 0.5f - cy) * placed.scaleY;
            ++ink.total;
            if (counts(x, y))
                ++ink.counted;
        }
    return ink;
}

std::string Percent(long part, long whole) {
    return std::to_string(whole > 0 ? part * 100 / whole : 0) + "%";
}

// A background that does not fill the screen centres the scene on the screen, above the bar when the scene
// shows it: where the objects' positions then land.
void CentringOffset(const std::vector<PlacedPicture>& objects, bool showsBar, int barHeight, float& dx,
                    float& dy) {
    dx = dy = 0;
    const PlacedPicture* background = nullptr;
    for (const PlacedPicture& object : objects)
        if (Holds(object.name, "_back") && object.z < 0) {
            background = &object;
            break;
        }
    if (!background)
        for (const PlacedPicture& object : objects)
            if (Holds(object.name, "background")) {
                background = &object;
                break;
            }
    if (!background || !background->picture)
        return;
    const int width = background->picture->width, height = background->picture->height;
    if (width == kScreenWidth || height == kScreenHeight)
        return;
    dx = float((kScreenWidth - width) / 2);
    dy = float((kScreenHeight - height) / 2 - (showsBar ? barHeight / 2 : 0));
}

bool CheckFindablesAboveBar(const std::vector<PlacedPicture>& objects, int barHeight, std::string& error) {
    float dx = 0, dy = 0;
    CentringOffset(objects, true, barHeight, dx, dy);
    const float barTop = float(kScreenHeight - barHeight);
    for (const PlacedPicture& object : objects) {
        if (object.kind != "item" || !object.picture || object.turned)
            continue;
        const InkCount ink = CountInk(object, dx, dy, [&](float, float y) { return y >= barTop; });
        if (ink.counted > 0) {
            error = "line " + std::to_string(object.line) + ": the findable " + object.name +
                    " reaches under the bar: " + Percent(ink.counted, ink.total) +
                    " of it lies below the bar's top edge (y " + std::to_string(int(barTop)) +
                    "), where the player cannot see it";
            return false;
        }
    }
    return true;
}

bool CheckCloseUpClip(const std::vector<PlacedPicture>& objects, std::string& error) {
    const PlacedPicture* frame = nullptr;
    for (const PlacedPicture& object : objects)
        if (Holds(object.name, "_border")) {
            frame = &object;
            break;
        }
    if (!frame || !frame->picture)
        return true;
    const int left = int(frame->x) + kFrameInset, top = int(frame->y) + kFrameInset;
    const int right = int(frame->x) + frame->picture->width - kFrameInset;
    const int bottom = int(frame->y) + frame->picture->height - kFrameInset;
    for (const PlacedPicture& object : objects) {
        if (object.z >= kUnclippedDepth || !object.picture || object.turned)
            continue;
        const InkCount ink = CountInk(object, 0, 0, [&](float x, float y) {
            return x < float(left) || x >= float(right) || y < float(top) || y >= float(bottom);
        });
        if (ink.counted * 2 > ink.total) {
            error = "line " + std::to_string(object.line) + ": the close-up clips " + object.name +
                    " at depth " + std::to_string(int(object.z)) + " to its frame's inside (" +
                    std::to_string(left) + "," + std::to_string(top) + ")-(" + std::to_string(right) + "," +
                    std::to_string(bottom) + "), which leaves " +
                    Percent(ink.total - ink.counted, ink.total) +
                    " of it; what must show outside that lies at depth " +
                    std::to_string(int(kUnclippedDepth)) + " or more";
            return false;
        }
    }
    return true;
}

// A scene description's objects, and how the scene places them.
struct SceneObjects {
    std::vector<PlacedPicture> objects;
    bool showsBar = false;
    bool scrolls = false; // a panel in the bar's view layer: never centred
    bool dims = false;    // drawn over the dimmed scene below: a dialog
};

SceneObjects ReadScene(const std::string& source, const std::map<std::string, sys::Image>& pictures) {
    SceneObjects scene;
    for (const SourceStatement& statement : ReadStatements(source)) {
        const std::vector<std::string>& words = statement.words;
        if (words[0] == "show" && words.size() == 2)
            scene.showsBar = std::atoi(words[1].c_str()) != 0;
        if (words[0] == "scroll" && words.size() == 2)
            scene.scrolls = std::atoi(words[1].c_str()) != 0;
        if (words[0] == "load" && words.size() == 2)
            scene.dims = std::atoi(words[1].c_str()) != 0;
        if (!IsPlacedKind(words[0]) || words.size() < 2)
            continue;
        PlacedPicture placed;
        placed.kind = words[0];
        placed.name = words[1];
        placed.line = statement.line;
        for (size_t i = 2; i < words.size(); ++i)
            ApplyKey(placed, words[i]);
        for (const std::vector<std::string>& child : statement.children)
            for (const std::string& word : child)
                ApplyKey(placed, word);
        auto picture = pictures.find(placed.name);
        placed.picture = picture == pictures.end() ? nullptr : &picture->second;
        scene.objects.push_back(placed);
    }
    return scene;
}

// What a click can reach: a findable thing, a hot spot with something to do, or any other pickable object
// with an action, a label or a cursor. The engine picks hot spots whatever their notpickable byte says.
bool IsClickable(const PlacedPicture& object) {
    if (object.kind == "hotspot")
        return object.answers;
    if (object.notPickable)
        return false;
    return object.kind == "item" || object.answers;
}

// The columns the object's hit area spans, as the engine tests it: its polygon, else its rectangle, else its
// picture (scaled and turned about its centre). False when it has none of them.
bool HitColumns(const PlacedPicture& object, float& left, float& right) {
    if (object.points.size() >= 2) {
        left = right = object.points[0];
        for (size_t i = 0; i + 1 < object.points.size(); i += 2)
            left = std::min(left, object.points[i]), right = std::max(right, object.points[i]);
        return true;
    }
    if (object.rect.size() == 4 && object.rect[2] > object.rect[0] && object.rect[3] > object.rect[1]) {
        left = object.rect[0], right = object.rect[2];
        return true;
    }
    if (!object.picture)
        return false;
    const float halfWidth = float(object.picture->width) * std::abs(object.scaleX) / 2;
    const float halfHeight = float(object.picture->height) * std::abs(object.scaleY) / 2;
    const float turn = object.turn * float(M_PI) / 180;
    const float reach = halfWidth * std::abs(std::cos(turn)) + halfHeight * std::abs(std::sin(turn));
    const float centre = object.x + float(object.picture->width) / 2;
    left = centre - reach, right = centre + reach;
    return true;
}

// The box the object's hit area spans, as HitColumns, for a rectangle or an unturned picture; false for a
// polygon, a turned picture or none.
bool HitBox(const PlacedPicture& object, float& left, float& top, float& right, float& bottom) {
    if (object.points.size() >= 2 || (object.rect.size() != 4 && (!object.picture || object.turned)))
        return false;
    if (object.rect.size() == 4) {
        left = object.rect[0], top = object.rect[1], right = object.rect[2], bottom = object.rect[3];
        return right > left && bottom > top;
    }
    const float halfWidth = float(object.picture->width) * std::abs(object.scaleX) / 2;
    const float halfHeight = float(object.picture->height) * std::abs(object.scaleY) / 2;
    const float centreX = object.x + float(object.picture->width) / 2;
    const float centreY = object.y + float(object.picture->height) / 2;
    left = centreX - halfWidth, right = centreX + halfWidth;
    top = centreY - halfHeight, bottom = centreY + halfHeight;
    return true;
}

// The conditions of two objects' visibility lists cannot both hold: one asks for a word the other denies.
bool NeverShownTogether(const std::string& one, const std::string& other) {
    const auto terms = [](const std::string& list) {
        std::vector<std::string> split;
        size_t start = 0;
        while (start <= list.size()) {
            const size_t comma = std::min(list.find(',', start), list.size());
            if (comma > start)
                split.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        return split;
    };
    for (const std::string& term : terms(one))
        for (const std::string& against : terms(other))
            if (term == "!" + against || against == "!" + term)
                return true;
    return false;
}

} // namespace

bool CheckSceneLayout(const std::string& source, const std::map<std::string, sys::Image>& pictures,
                      int barHeight, std::string& error) {
    const SceneObjects scene = ReadScene(source, pictures);
    return (!scene.showsBar || CheckFindablesAboveBar(scene.objects, barHeight, error)) &&
           CheckCloseUpClip(scene.objects, error);
}

std::vector<std::string> ClickablesOutsideMiddleColumns(const std::string& source,
                                                        const std::map<std::string, sys::Image>& pictures,
                                                        int barHeight) {
    const SceneObjects scene = ReadScene(source, pictures);
    float dx = 0, dy = 0;
    if (!scene.scrolls)
        CentringOffset(scene.objects, scene.showsBar, barHeight, dx, dy);
    std::vector<std::string> refusals;
    for (const PlacedPicture& object : scene.objects) {
        float left = 0, right = 0;
        if (!IsClickable(object) || !HitColumns(object, left, right))
            continue;
        left += dx, right += dx;
        if (left >= float(kMiddleLeft) && right <= float(kMiddleRight))
            continue;
        refusals.push_back("line " + std::to_string(object.line) + ": the clickable " + object.name +
                           " spans x " + std::to_string(int(std::floor(left))) + ".." +
                           std::to_string(int(std::ceil(right))) + " of the screen, outside the middle x " +
                           std::to_string(kMiddleLeft) + ".." + std::to_string(kMiddleRight) +
                           " that a 4:3 display shows");
    }
    return refusals;
}

std::vector<std::string> TooltipsOverButtons(const std::string& source,
                                             const std::map<std::string, sys::Image>& pictures,
                                             const std::function<int(const std::string&)>& tooltipWidth) {
    const SceneObjects scene = ReadScene(source, pictures);
    std::vector<std::string> refusals;
    if (!scene.dims)
        return refusals;
    // The tooltip's back: stretched by the text's width over 97 about its column 1, drawn 10 stretched
    // pixels left of the text.
    auto back = pictures.find("interface\\cur_back1.png");
    const float backWidth = back == pictures.end() ? 0 : float(back->second.width);
    const float backHeight = back == pictures.end() ? 0 : float(back->second.height);
    for (const PlacedPicture& pointed : scene.objects) {
        float left = 0, top = 0, right = 0, bottom = 0;
        if (!IsClickable(pointed) || !HitBox(pointed, left, top, right, bottom))
            continue;
        int width = 0;
        for (const std::string& label : pointed.labels)
            width = std::max(width, tooltipWidth(label));
        if (width <= 0)
            continue;
        // The label stands 28 right of and 18 below the pointer (48 and 38 with the drawn cursor), 30 high;
        // the pointer anywhere on the object.
        const float stretch = float(width) / 97;
        const float backLeft = -10 * stretch;
        const float reachLeft = left + 28 + std::min(0.0f, backLeft + 1 - stretch);
        const float reachRight =
            right - 1 + 48 +
            std::max(float(width), backWidth > 0 ? backLeft + 1 + (backWidth - 1) * stretch : 0);
        const float reachTop = top + 18, reachBottom = bottom - 1 + 38 + std::max(30.0f, backHeight);
        for (const PlacedPicture& other : scene.objects) {
            float otherLeft = 0, otherTop = 0, otherRight = 0, otherBottom = 0;
            if (&other == &pointed || !IsClickable(other) ||
                !HitBox(other, otherLeft, otherTop, otherRight, otherBottom) ||
                NeverShownTogether(pointed.visible, other.visible))
                continue;
            if (otherLeft >= reachRight || otherRight <= reachLeft || otherTop >= reachBottom ||
                otherBottom <= reachTop)
                continue;
            refusals.push_back("line " + std::to_string(pointed.line) + ": the tooltip of " + pointed.name +
                               " (" + std::to_string(width) + " pixels wide) reaches x " +
                               std::to_string(int(std::floor(reachLeft))) + ".." +
                               std::to_string(int(std::ceil(reachRight))) + ", y " +
                               std::to_string(int(reachTop)) + ".." + std::to_string(int(reachBottom)) +
                               " from where the pointer rests on it, over the clickable " + other.name +
                               " of line " + std::to_string(other.line));
        }
    }
    return refusals;
}
