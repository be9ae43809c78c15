/*
 * Builds, for each mini-game, a scene writer that names the puzzle and holds the objects that game
 * looks up by label. Each object's image is registered with the world, with its width and height,
 * before the sprite that uses it is written. Every function starts with Puzz, adds its objects in
 * a fixed order and returns the writer without calling Done, so a test can add more objects first.
 * Most labels come from Numbered, and positions follow grids whose steps keep the objects apart.
 */
#include "MiniGameScenes.h"

#include "HitAreaSprite.h"

#include "game/AppPuzzlePool.h"

#include <algorithm>
#include <string>

namespace MiniGameScenes {

namespace {

// The number is written without padding, so Numbered(3, "_lit") gives "3_lit" and Numbered(10,
// "_tile") gives "10_tile".
std::string Numbered(int number, const char* suffix) {
    return std::to_string(number) + suffix;
}

} // namespace

SceneWriter Chest(GameTestWorld& world) {
    SceneWriter scene;
    scene.Puzz("puz_chest");
    world.AddImage("chest_tile", 40, 40);
    world.AddImage("chest_light", 10, 10);
    const char* const shapes[] = {"line", "square", "triangle", "circle"};
    // Only the tiles below the first row take numbers, and they are counted column by column:
    // column 0 gets 0_square to 2_square, and column 1 starts at 3_square.
    int plain = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            const std::string label =
                r == 0 ? std::string("piece_") + shapes[c] : Numbered(plain++, "_square");
            // The 40-pixel tiles step 50 pixels in x and 60 in y, so none overlap. The pairs carry
            // the 1-based column and row, so c 2, r 2 lies at (300, 220) with "3" and "3".
            scene.Object(GameTestWorld::Sprite("chest_tile", label.c_str(), float(200 + 50 * c),
                                               float(100 + 60 * r), 100,
                                               {{"x", std::to_string(c + 1)}, {"y", std::to_string(r + 1)}}));
        }
    for (const char* shape : shapes)
        scene.Object(GameTestWorld::Sprite("chest_light", (std::string(shape) + "_light").c_str(), 0, 0));
    return scene;
}

SceneWriter DoorLock(GameTestWorld& world, int buttons) {
    SceneWriter scene;
    scene.Puzz("puz_doorlock");
    for (int k = 1; k <= buttons; ++k) {
        // Button k has a lit image and a hotspot at the same spot, labelled "image_k_" and
        // "hotspot_k_". Buttons step 40 pixels right, starting at x 340.
        const std::string lit = Numbered(k, "_lit"), spot = Numbered(k, "_spot");
        world.AddImage(lit.c_str(), 30, 30);
        world.AddImage(spot.c_str(), 30, 30);
        scene.Object(GameTestWorld::Sprite(lit.c_str(), ("image_" + Numbered(k, "_")).c_str(),
                                           float(300 + 40 * k), 200));
        scene.Object(GameTestWorld::Sprite(spot.c_str(), ("hotspot_" + Numbered(k, "_")).c_str(),
                                           float(300 + 40 * k), 200));
    }
    world.AddImage("handle", 60, 20);
    scene.Object(GameTestWorld::Sprite("handle", "handle_down", 500, 400));
    return scene;
}

SceneWriter Gate(GameTestWorld& world, const std::vector<int>& yellowSettings) {
    SceneWriter scene;
    scene.Puzz("puz_gate");
    // Jewel ids run 0 to 12 and their labels 1_jewel to 13_jewel. Each jewel gets its own image,
    // whose prefix alone marks it yellow or red.
    for (int id = 0; id < 13; ++id) {
        // Because this counts matches, repeated settings act like one, and ids outside 0 to 12
        // change nothing.
        const bool yellow = std::count(yellowSettings.begin(), yellowSettings.end(), id) != 0;
        const std::string image = (yellow ? "Jewel_Yellow" : "jewel_red") + std::to_string(id);
        world.AddImage(image.c_str(), 30, 30);
        scene.Object(GameTestWorld::Sprite(image.c_str(), Numbered(id + 1, "_jewel").c_str(),
                                           float(300 + 45 * id), float(200 + 35 * (id % 4))));
    }
    for (int r = 1; r <= 3; ++r) {
        const std::string image = "ring" + std::to_string(r);
        // All rings share the spot (300, 200), but each is 2 pixels wider than the last, at 202,
        // 204 and 206.
        world.AddImage(image.c_str(), 200 + 2 * r, 180);
        scene.Object(GameTestWorld::Sprite(image.c_str(), Numbered(r, "_ring").c_str(), 300, 200, 50));
    }
    return scene;
}

SceneWriter Hour(GameTestWorld& world) {
    SceneWriter scene;
    scene.Puzz("puz_hour");
    // Registers an image and writes a sprite of it in one step; the image name and the label are
    // passed separately.
    auto add = [&](const std::string& image, const std::string& label, int w, int h, float x, float y) {
        world.AddImage(image.c_str(), w, h);
        scene.Object(GameTestWorld::Sprite(image.c_str(), label.c_str(), x, y));
    };
    add("bracket", "bracket", 50, 20, 300, 640);
    add("frame", "select", 93, 93, 0, 0);
    for (int h = 1; h <= 12; ++h) {
        const std::string n = std::to_string(h);
        // The two dots of hour h lie 10 pixels apart, and hours step 59 pixels, so hour 3's dots
        // are at x 418 and 428.
        add("dotA" + n, "dots_" + n + "a", 8, 8, float(300 + 59 * (h - 1)), 700);
        add("dotB" + n, "dots_" + n + "b", 8, 8, float(310 + 59 * (h - 1)), 700);
        // The number images grow one pixel wider per hour, from 21 to 32, and all of them start at
        // the origin.
        add("num" + n, n + "_num", 20 + h, 31, 0, 0);
    }
    return scene;
}

SceneWriter Pool(GameTestWorld& world) {
    const char* const prefixes[] = {"left_top_corner",    "middle_top_middle",    "right_top_corner",
                                    "left_bottom_corner", "middle_bottom_middle", "right_bottom_corner"};
    SceneWriter scene;
    scene.Puzz("puz_pool");
    world.AddImage("marker", 10, 10);
    for (int p = 0; p < CAppPuzzlePool::kPocketCount; ++p) {
        // Pockets step 200 pixels right. Each has a 140-wide text area at y 40 to 80 and a row of
        // 40-pixel spots at y 100 to 140, all sharing one "_spot" label; pocket 1's second spot
        // covers x 345 to 385.
        const int left = 100 + 200 * p;
        scene.Object(HitAreaSprite("marker", (std::string(prefixes[p]) + "_text").c_str(),
                                   RECT{left, 40, left + 140, 80}));
        for (int s = 0; s < CAppPuzzlePool::kSpotsPerPocket; ++s)
            scene.Object(HitAreaSprite("marker", (std::string(prefixes[p]) + "_spot").c_str(),
                                       RECT{left + 45 * s, 100, left + 45 * s + 40, 140}));
    }
    for (int b = 1; b <= CAppPuzzlePool::kBallCount; ++b) {
        // Ball images are named as paths, from "balls\\1.png" on. Since the sprite labels are
        // empty, only the image name tells the balls apart.
        const std::string name = "balls\\" + Numbered(b, ".png");
        world.AddImage(name.c_str(), 40, 40);
        scene.Object(GameTestWorld::Sprite(name.c_str(), "", float(50 * b), 500));
    }
    return scene;
}

SceneWriter Stack(GameTestWorld& world) {
    // Each row holds an item's width and height in 32-pixel units, so {8, 4} makes Luggage_1 256
    // by 128.
    const int sizes[10][2] = {{8, 4}, {6, 4}, {4, 4}, {7, 2}, {6, 2}, {3, 2}, {8, 2}, {4, 2}, {4, 6}, {2, 4}};
    SceneWriter scene;
    scene.Puzz("puz_stack");
    world.AddImage("grid", 10, 10);
    // The grid is a 10 by 10 hit area with its top-left corner at (100, 60).
    scene.Object(HitAreaSprite("grid", "game_grid", RECT{100, 60, 110, 70}));
    for (int i = 0; i < 10; ++i)
        for (const char* prefix : {"Luggage_", "Luggage_outline_"}) {
            const std::string image = prefix + std::to_string(i + 1);
            world.AddImage(image.c_str(), 32 * sizes[i][0], 32 * sizes[i][1]);
            // Each item and its outline share one spot, and items step 300 pixels from x 800, so
            // item 10 lies at x 3500.
            scene.Object(GameTestWorld::Sprite(image.c_str(), "", float(800 + 300 * i), 700));
        }
    return scene;
}

SceneWriter Tiles(GameTestWorld& world) {
    SceneWriter scene;
    scene.Puzz("puz_tiles");
    for (int i = 0; i < 16; ++i) {
        const std::string image = "piece" + std::to_string(i);
        world.AddImage(image.c_str(), 90, 90);
        // Tile i fills cell i of a 4 by 4 grid with 100-pixel steps, so i 5 lies at (500, 250);
        // the 90-pixel images leave 10-pixel gaps.
        scene.Object(GameTestWorld::Sprite(image.c_str(), Numbered(i + 1, "_tile").c_str(),
                                           float(400 + 100 * (i % 4)), float(150 + 100 * (i / 4)), 300));
    }
    return scene;
}

SceneWriter Watch(GameTestWorld& world) {
    SceneWriter scene;
    scene.Puzz("puz_watch");
    world.AddImage("watch_part", 20, 40);
    // The two ifs cut the counts to nine hands, eight lights and four switches, each kind in its
    // own row at y 100, 200 and 300.
    for (int k = 1; k <= 9; ++k) {
        scene.Object(GameTestWorld::Sprite("watch_part", Numbered(k, "_hand").c_str(), 50.0f * k, 100));
        if (k <= 8)
            scene.Object(GameTestWorld::Sprite("watch_part", Numbered(k, "_lights").c_str(), 50.0f * k, 200));
        if (k <= 4)
            scene.Object(GameTestWorld::Sprite("watch_part", Numbered(k, "_switch").c_str(), 50.0f * k, 300));
    }
    return scene;
}

SceneWriter Wheel(GameTestWorld& world) {
    SceneWriter scene;
    scene.Puzz("puz_wheel");
    world.AddImage("wheel_part", 20, 20);
    // The layout's pairs are written value first: the condition text is the number, the value the key.
    TextPairs hub;
    // Numbers 1 to 4 each paired with "connect" join the hub to the four outer anchors.
    for (int n = 1; n <= 4; ++n)
        hub.push_back({std::to_string(n), "connect"});
    scene.Object(GameTestWorld::Sprite("wheel_part", "0_anchor", 100, 200, 50, hub));
    // Each outer anchor pairs its own number with "type" and links back to 0, so anchor 2 gets
    // {"2", "type"} and {"0", "connect"}.
    for (int n = 1; n <= 4; ++n)
        scene.Object(GameTestWorld::Sprite("wheel_part", Numbered(n, "_anchor").c_str(), float(100 + 50 * n),
                                           300, 50, {{std::to_string(n), "type"}, {"0", "connect"}}));
    for (int n = 1; n <= 4; ++n)
        scene.Object(GameTestWorld::Sprite("wheel_part", Numbered(n, "_piece").c_str(), 0, 0, 150));
    return scene;
}

SceneWriter Wires(GameTestWorld& world, const std::vector<int>& lightOf) {
    SceneWriter scene;
    scene.Puzz("puz_wires");
    world.AddImage("wires_part", 20, 20);
    // lightOf is read at indices 0 to 7. Switch k's "light" names light lightOf[k - 1], so a first
    // entry of 3 gives 1_switch_hotspot "3_light".
    for (int k = 1; k <= 8; ++k) {
        const std::string n = std::to_string(k);
        scene.Object(GameTestWorld::Sprite("wires_part", (n + "_switch_hotspot").c_str(), 40.0f * k, 100, 100,
                                           {{"light", Numbered(lightOf[size_t(k - 1)], "_light")}}));
        scene.Object(GameTestWorld::Sprite("wires_part", (n + "_light").c_str(), 40.0f * k, 200));
        // The four state sprites of a wire share one spot at y 300.
        for (const char* part : {"_green_on", "_red_on", "_switch_left", "_switch_right"})
            scene.Object(GameTestWorld::Sprite("wires_part", (n + part).c_str(), 40.0f * k, 300));
    }
    return scene;
}

} // namespace MiniGameScenes
