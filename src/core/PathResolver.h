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

// Opens the path as it stands (not resolved) for reading when a regular file, or a link to one, is there;
// -1 otherwise. What is no file is never opened: a FIFO's open would wait for a writer, a device's may set
// it going. `notAFile`, when given, tells whether something other than a file stood there.
int OpenRegularFile(const std::string& path, bool* notAFile = nullptr);
// A regular file (or a link to one) that can be opened for reading stands at the path as it stands. Never
// waits, as OpenRegularFile.
bool RegularFileOpens(const std::string& path);

// The resolved path opened for reading ("rb" or "r"), a regular file only, as OpenRegularFile opens it.
std::FILE* OpenLooseFile(const char* path, const char* mode);

// True when the path names a regular file on disk that can be opened for reading.
bool DiskFileExists(const char* path);
