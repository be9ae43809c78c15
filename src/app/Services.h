#pragma once
#include <string>
#include <vector>

// The composition root. The lower folders declare what they need from the folders above them as seams
// (core/CoreSeams.h, scene/SceneSeams.h); app/Services.cpp defines every seam's accessor, each answering
// with the singleton that gives the service. The singletons exist from AppStartUp to AppShutDown, so
// between the two every seam is connected; before and after, an accessor answers null.

// The seams whose service is missing right now, by name: empty while the game runs.
std::vector<std::string> MissingServices();
