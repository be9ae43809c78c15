#pragma once
#include <cstddef>
#include <string>

// Save files are replaced whole: the bytes go to a temporary file beside the target, which is flushed to
// disk and then renamed over the target, and the folder is flushed so the rename itself survives a crash.
// After a crash at any point the target holds either its old or its new contents, never a mix.
// Returns false (and leaves the target untouched) when any step fails.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

// Whether a file can be created in the folder (it is made when missing): a probe file is created and
// removed again. False for a read-only folder, one that cannot be made, or a path that is no folder.
bool FolderAcceptsFiles(const std::string& folder);
