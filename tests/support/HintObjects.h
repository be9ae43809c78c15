#pragma once
#include <cstdint>
#include <vector>

// The object files of the game's hint and idle glint, "scenes\objects\hint.kvo" and "glint.kvo": particle
// systems of the picture. The hint's sparkle goes on for ever; the glint's twinkle is one short burst,
// done within half a second.
std::vector<uint8_t> HintSparkle(const char* picture);
std::vector<uint8_t> GlintTwinkle(const char* picture);
