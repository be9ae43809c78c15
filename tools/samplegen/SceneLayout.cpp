#include "SceneLayout.h"

#include "SceneSource.h"

#include <algorithm>
#include <cctype>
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

// An object of the scene that shows a picture, where the scene puts it.
struct PlacedPicture {
    std::string kind, name;
    int line = 0;
    float x = 0, y = 0, z = 0;
    float scaleX = 1, scaleY = 1;
    bool turned = false;
    const sys::Image* picture = nullptr;
};

bool Holds(const std::string& name, const std::string& part) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find(part) != std::string::npos;
}

void ApplyKey(PlacedPicture& placed, const std::string& word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos)
        return;
    const std::string key = word.substr(0, equals);
    const float value = std::strtof(word.c_str() + equals + 1, nullptr);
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
        placed.turned = value != 0;
}

bool IsPictureKind(const std::string& kind) {
    return kind == "sprite" || kind == "item" || kind == "anim" || kind == "hotspot" || kind == "movie";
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

} // namespace

bool CheckSceneLayout(const std::string& source, const std::map<std::string, sys::Image>& pictures,
                      int barHeight, std::string& error) {
    std::vector<PlacedPicture> objects;
    bool showsBar = false;
    for (const SourceStatement& statement : ReadStatements(source)) {
        const std::vector<std::string>& words = statement.words;
        if (words[0] == "show" && words.size() == 2)
            showsBar = std::atoi(words[1].c_str()) != 0;
        if (!IsPictureKind(words[0]) || words.size() < 2)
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
        objects.push_back(placed);
    }
    return (!showsBar || CheckFindablesAboveBar(objects, barHeight, error)) &&
           CheckCloseUpClip(objects, error);
}
