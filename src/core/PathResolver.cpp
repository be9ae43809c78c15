/*
 * Maps game paths, written with backslashes and in any letter case, onto a case-sensitive disk,
 * and opens them only as regular files. Relative paths start from the game folder, which
 * SetGameFolder sets and which otherwise defaults lazily to the executable's folder.
 * ResolveLoosePath tries each component exactly and falls back to a case-insensitive directory
 * match. OpenRegularFile checks the file type both before and after opening. OpenLooseFile,
 * RegularFileOpens and DiskFileExists build on these two.
 */
#include "core/PathResolver.h"

#include "core/StringUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace {

// The one shared game folder; empty means not yet set.
std::string& GameFolderSlot() {
    static std::string folder;
    return folder;
}

std::string ExecutableFolder() {
    char buffer[4096];
    // readlink does not add a terminator, so the length it returns is used and one byte is left
    // spare.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return ".";
    std::string exe(buffer, size_t(length));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/opt/game/bin" gives "/opt/game", and a program directly in the root gives "/". A failed
    // lookup gives ".".
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string Join(const std::string& folder, std::string_view name) {
    std::string out = folder;
    // An empty folder becomes "/", so the name is joined onto the root.
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

// The entry of folder whose name equals name without regard to case; when several do, the smallest name,
// so the choice does not depend on the order of the directory listing. Empty when there is none.
std::string FindEntryNoCase(const std::string& folder, std::string_view name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string best;
    // The listing also includes "." and "..", which only match those same components.
    while (const dirent* entry = readdir(dir)) {
        std::string_view candidate = entry->d_name;
        // Among case-insensitive ties the byte-wise smallest wins, so "Data" is chosen over
        // "data".
        if (EqualNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(dir);
    return best;
}

} // namespace

const std::string& GetGameFolder() {
    std::string& folder = GameFolderSlot();
    if (folder.empty())
        folder = ExecutableFolder();
    return folder;
}

void SetGameFolder(const std::string& folder) {
    GameFolderSlot() = folder;
}

std::string ResolveLoosePath(const char* path) {
    // A null path resolves to the game folder itself.
    std::string text = path ? path : "";
    for (char& c : text)
        if (c == '\\')
            c = '/';

    const bool absolute = !text.empty() && text[0] == '/';
    std::string resolved = absolute ? std::string("/") : GetGameFolder();
    bool onDisk = true; // once a component is missing, nothing below it can be matched
    size_t start = 0;
    // The <= bound lets the last component, which has no slash after it, be handled as well.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view component(text.data() + start, end - start);
        start = end + 1;
        // Empty components from "//" or from a trailing slash are skipped.
        if (component.empty())
            continue;
        std::string candidate = Join(resolved, component);
        struct stat info;
        // The exact name is tried first. lstat does not follow links, so a dangling link counts as
        // present. "." and ".." are passed through unchanged.
        if (onDisk && component != "." && component != ".." && lstat(candidate.c_str(), &info) != 0) {
            const std::string match = FindEntryNoCase(resolved, component);
            // From here on the remaining components are appended as written. For example,
            // "Text\Events.TXT" resolves to "<game>/text/events.txt" when that is the name on
            // disk.
            if (match.empty())
                onDisk = false;
            else
                candidate = Join(resolved, match);
        }
        resolved = std::move(candidate);
    }
    return resolved;
}

// Returns an open read-only descriptor or -1. notAFile is set only when something exists at the
// path but is not a regular file.
int OpenRegularFile(const std::string& path, bool* notAFile) {
    if (notAFile)
        *notAFile = false;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        if (notAFile)
            *notAFile = true;
        return -1;
    }
    // With O_NONBLOCK the open cannot hang if a FIFO takes the file's place after the stat; with
    // O_CLOEXEC the descriptor does not leak into child processes.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Once more on what was opened: something else may have been put in the file's place meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        if (notAFile)
            *notAFile = true;
        return -1;
    }
    return fd;
}

std::FILE* OpenLooseFile(const char* path, const char* mode) {
    const int fd = OpenRegularFile(ResolveLoosePath(path));
    if (fd < 0)
        return nullptr;
    // On success the stream takes over the descriptor; when fdopen fails, the descriptor is closed
    // here.
    std::FILE* file = fdopen(fd, mode);
    if (!file)
        close(fd);
    return file;
}

bool RegularFileOpens(const std::string& path) {
    // Counts only what can actually be opened, so an unreadable file reads as absent.
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool DiskFileExists(const char* path) {
    // A null or empty path is never a file.
    return path && *path && RegularFileOpens(ResolveLoosePath(path));
}
