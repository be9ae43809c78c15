#pragma once
#include "TheoraWriter.h"

// Something like film for the video benchmarks: a drifting colour gradient with fine grain, so every
// frame costs what a movie's does.
YCbCr FilmLikePicture(int frame, int x, int y);
