#pragma once
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What may stand in a file's place on disk besides a file: the kinds a game must neither read as data nor
// wait on, made for a test at a path (its folder must exist). Links that cannot be followed: one to a link
// to itself, one into a folder that cannot be entered (for a thread without root's overrides,
// support/FileRights.h), and one to a name where nothing stands.
enum class FileKind {
    Missing,
    File,
    Folder,
    Fifo,
    Socket,
    LinkToFifo,
    LinkToDevice,
    LinkLoop,
    LinkIntoClosedFolder,
    LinkToNothing,
    Other
};

void MakeFileOfKind(const std::string& path, FileKind kind);
// The kind of what stands at the path, a symbolic link told apart by what it leads to, as a player sees it
// (without root's overrides).
FileKind KindAt(const std::string& path);
const char* KindName(FileKind kind);
inline void PrintTo(FileKind kind, std::ostream* out) {
    *out << KindName(kind);
}

// Runs work that must not wait on any of the FIFOs. When it has not returned by the deadline, a watchdog
// opens the other ends of the FIFOs again and again until it returns, so an open held there goes on (a
// reader then meets the end of its file, a writer's few bytes fit in the pipe) and the test ends rather
// than hangs. False when the watchdog had to step in.
bool ReturnsWithoutWaitingOn(const std::vector<std::string>& fifos, const std::function<void()>& work,
                             std::chrono::milliseconds deadline);
