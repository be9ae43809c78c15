#pragma once
#include <cstdint>
#include <vector>

class FakeTextures;

// The inventory bar's panel scene, "interface\uibar.kvi": the bar art over the bar rectangle
// (308,670)-(1058,768), a full-wheel picture shown while the hint is ready, a wheel handle, and a scroll
// button at (260,690)-(300,740) whose action is "action inv scroll_left"; then the given object records.
std::vector<uint8_t> InventoryBarScene(const std::vector<std::vector<uint8_t>>& moreObjects = {});
// Fake pictures of the bar scene's art and of the bar's own sprites, 80 by 80.
void AddInventoryBarArt(FakeTextures& textures);
