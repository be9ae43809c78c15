#pragma once
#include <map>
#include <string>
#include <vector>

#include "sys/Image.h"

// Paints one image of the sample game from a recipe: a shape name and its numbers and colours, e.g.
// "glow 256 256 #ffd080" (see sample/README.md for every shape). False with a reason when the
// recipe is not understood.
bool PaintArt(const std::vector<std::string>& recipe, sys::Image& image, std::string& error);

// Cuts a piece out of a picture painted before: "cut SOURCE X Y W H" copies the W by H pixels at (X, Y) of
// the picture at path SOURCE (transparent where the piece reaches past it). The pieces of a picture puzzle
// are cut so from the whole picture. False with a reason when the source is unknown or the numbers are wrong.
bool CutArt(const std::vector<std::string>& recipe, const std::map<std::string, sys::Image>& earlier,
            sys::Image& image, std::string& error);

// Draws one line of drawing over an image painted by PaintArt, e.g. "circle 128 130 60 #c09030
// edge=#604010,4" or "text 0 0 256 60 24 #ffffff \"Play\"" (see sample/README.md for every drawing). False
// with a reason when the line is not understood, or when a text's letters would run past the picture's edge
// or, on a picture painted as a box (`shape`, the recipe it was painted from), over the box's border.
bool DrawArt(const std::vector<std::string>& words, sys::Image& image, std::string& error,
             const std::vector<std::string>& shape = {});
