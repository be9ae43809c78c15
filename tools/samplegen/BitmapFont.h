#pragma once
#include <string>
#include <vector>

#include "core/PackFormat.h"

// Renders a bitmap font from an installed face for the sample game: every 1252 character from the space
// up, on one 8-bit grey page (coverage), written as "<path>.fnt" and "<path>_0.tga". A recipe is
// "PATH FAMILY EM_PIXELS [bold]", e.g. "interface\fonts\title 'DejaVu Serif' 40 bold". False with a
// reason when the recipe is not understood or the glyphs do not fit the page.
bool MakeBitmapFont(const std::vector<std::string>& recipe, std::vector<PackSourceFile>& files,
                    std::string& error);
