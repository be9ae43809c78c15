#pragma once
#include <string>
#include <vector>

#include "sys/Image.h"

// Paints one image of the sample game from a recipe: a shape name and its numbers and colours, e.g.
// "glow 256 256 #ffd080" (see sample/README.md for every shape). False with a reason when the
// recipe is not understood.
bool PaintArt(const std::vector<std::string>& recipe, sys::Image& image, std::string& error);
