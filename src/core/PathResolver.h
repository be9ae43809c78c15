#pragma once
#include <cstdio>
#include <string>

// Every file outside the packs (save files, music and ambient streams, movies, logos, loose images) is
// found through ResolveLoosePath: backslashes become slashes and each component is matched against what
// is on disk without regard to case. Relative paths start at the game folder; absolute ones are used as
// they are, still case-matched. Components that do not exist are kept as given, so a file about to be
// created gets a usable path.
std::string ResolveLoosePath(const char* path);

// The folder of the executable (read from /proc/self/exe), unless a test has set another.
const std::string& GetGameFolder();
void SetGameFolder(const std::string& folder);

// fopen of the resolved path.
std::FILE* OpenLooseFile(const char* path, const char* mode);

// True when the path names a regular file on disk that can be opened for reading.
bool DiskFileExists(const char* path);
