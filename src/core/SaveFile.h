#pragma once
#include <cstddef>
#include <string>

// Save files are replaced whole: the bytes go to a temporary file beside the target, which is flushed to
// disk and then renamed over the target, and the folder is flushed so the rename itself survives a crash.
// After a crash at any point the target holds either its old or its new contents, never a mix.
// Only a file that the game can read is replaced: a folder, a FIFO, a socket or a device in the target's
// place (or a link to one, or a link that cannot be followed) stays, and so does a file that cannot be read,
// which may well be a save of the player's; nothing is written. Whatever stands at the temporary file's
// name is the game's own leftover and makes way; it is never opened.
// Returns false (and leaves the target untouched) when any step fails; `failure`, when given, then tells
// why, naming the path: "a folder stands at <path>", "<path> cannot be read (Permission denied)", "writing
// <path> failed (No space left on device)", with "; what was saved before is kept" when a file stood there.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size,
                         std::string* failure = nullptr);

// What ReadSaveFile found at the path.
enum class SaveFileRead {
    Missing,    // nothing there at all
    NotAFile,   // a folder, a FIFO, a socket, a device, a link to one, a link that cannot be followed
    Unreadable, // a file that cannot be opened (no read rights, another user's...)
    Read,
};

// Reads up to capacity bytes of the save file at the path; length tells how many came, and `error`, when
// given, the reason of an Unreadable. Opening it never waits: only a regular file is opened, and that is
// checked again on what was opened.
SaveFileRead ReadSaveFile(const std::string& path, void* buffer, size_t capacity, size_t& length,
                          int* error = nullptr);

// What stands at the path when it is no file that can be read, as a player would name it: "a folder",
// "a pipe", "a socket", "a device", "a link to a folder"..., "a link that cannot be followed". Empty for a
// file (or a link to one) and for nothing at all.
std::string DescribeNonFile(const std::string& path);

// Something stands at the path, a link that leads nowhere too; false only when there is nothing at all.
// Never throws.
bool AnythingAt(const std::string& path);

// Whether a file can be created in the folder (it is made when missing): a probe file is created and
// removed again. False for a read-only folder, one that cannot be made, or a path that is no folder.
// The probe has no name where the file system can make a file without one, and elsewhere a name that no
// other run holds (FolderAcceptsNamedFiles), so whatever an earlier run left in the folder cannot stand in
// its way.
bool FolderAcceptsFiles(const std::string& folder);
// The same probe with a name of its own, made afresh each time and always removed: for file systems that
// make no file without a name.
bool FolderAcceptsNamedFiles(const std::string& folder);

// Moves what stands at the path, whatever it is, to the path with ".damaged" added (or ".damaged<k>" when
// that name is taken), so that nothing is lost for good and the path is free; `aside` tells the name it was
// given. True when nothing stands at the path any more (or never did); false, with errno's reason logged,
// when it could not be moved.
bool SetAside(const std::string& path, std::string* aside = nullptr);
