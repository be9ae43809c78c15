#pragma once
#include "SceneSource.h"

#include "sys/Image.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One movie of the sample's movie listing (see sample/README.md): "PATH WIDTH HEIGHT FPS" with "shot IMAGE
// SECONDS [pan=DX,DY] [fade=SECONDS]" lines that show pictures of the art listing one after another (panned
// across and cross-faded), and "note" or "speech" lines for its sound. Encoded as Ogg Theora with Ogg Vorbis.
bool MakeMovie(const SourceStatement& statement, const std::map<std::string, sys::Image>& pictures,
               std::vector<uint8_t>& ogg, std::string& error);
