#pragma once
#include <cstddef>
#include <string>

// Save files are replaced whole: the bytes go to a temporary file beside the target, which is flushed to
// disk and then renamed over the target, and the folder is flushed so the rename itself survives a crash.
// After a crash at any point the target holds either its old or its new contents, never a mix.
// Only a file is replaced: a folder, a FIFO, a socket or a device in the target's place (or a link to one)
// stays, and nothing is written. Whatever stands at the temporary file's name is the game's own leftover
// and makes way; it is never opened.
// Returns false (and leaves the target untouched) when any step fails.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);

// What ReadSaveFile found at the path.
enum class SaveFileRead {
    Missing,  // nothing there, or a file that cannot be opened
    NotAFile, // a folder, a FIFO, a socket, a device, or a link to one: never opened
    Read,
};

// Reads up to capacity bytes of the save file at the path; length tells how many came. Opening it never
// waits: only a regular file is opened, and that is checked again on what was opened.
SaveFileRead ReadSaveFile(const std::string& path, void* buffer, size_t capacity, size_t& length);

// Whether a file can be created in the folder (it is made when missing): a probe file is created and
// removed again. False for a read-only folder, one that cannot be made, or a path that is no folder.
bool FolderAcceptsFiles(const std::string& folder);
