/*
 * Builds the inventory bar's panel scene file and declares fake pictures for it. InventoryBarScene
 * turns four fixed object records into three sprites and a hot spot, then appends any caller-made
 * records before finishing the scene. AddInventoryBarArt registers every picture the scene names,
 * plus two more the bar uses.
 */
#include "support/BarScene.h"

#include "support/FakeTextures.h"
#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

std::vector<uint8_t> InventoryBarScene(const std::vector<std::vector<uint8_t>>& moreObjects) {
    ObjectRecord art;
    art.name = "interface\\uibar.png";
    art.x = 308, art.y = 670;
    art.left = 308, art.top = 670, art.right = 1058, art.bottom = 768;
    ObjectRecord full;
    full.name = "interface\\uibar_wheel_full.png";
    full.x = 930, full.y = 680, full.z = 10;
    full.visibleIf = "action inv hint";
    ObjectRecord handle;
    handle.name = "interface\\uibar_handle.png";
    handle.label = "wheel_handle";
    handle.x = 940, handle.y = 690, handle.z = 20;
    ObjectRecord left;
    left.name = "btn_scroll_left";
    left.left = 260, left.top = 690, left.right = 300, left.bottom = 740, left.z = 30;
    left.action = "action inv scroll_left";
    SceneWriter scene;
    scene.Scrl(1)
        .Object(ObjectWriter::Sprite(art))
        .Object(ObjectWriter::Sprite(full))
        .Object(ObjectWriter::Sprite(handle))
        .Object(ObjectWriter::HotSpot(left));
    // Extra records are written after the four fixed ones, so they come later in the scene file.
    for (const std::vector<uint8_t>& object : moreObjects)
        scene.Object(object);
    return scene.Done().Bytes();
}

// Each picture gets the same 80 by 80 size and the fake's default full alpha.
void AddInventoryBarArt(FakeTextures& textures) {
    for (const char* name :
         {"interface\\uibar.png", "interface\\uibar_wheel_full.png", "interface\\uibar_handle.png",
          "interface\\cur_back1.png", "interface\\uibar_hint_charge.png"})
        textures.Add(name, 80, 80);
}
