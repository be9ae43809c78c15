#include "core/SaveFile.h"

#include "core/DebugLog.h"
#include "core/PathResolver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A read error counts as the end of the file, as for fread: what came is all there is.
size_t ReadUpTo(int fd, unsigned char* buffer, size_t capacity) {
    size_t length = 0;
    while (length < capacity) {
        ssize_t got = read(fd, buffer + length, capacity - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        length += static_cast<size_t>(got);
    }
    return length;
}

void SyncFolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// How a player names what a mode says stands there; empty for a regular file.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "";
}

// Opens the save file at the path for reading, as OpenRegularFile does, and tells what was found there;
// -1 unless it is Read.
int OpenSaveFile(const std::string& path, SaveFileRead& found, int* error) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0) {
        const int why = errno;
        // A folder on the way that cannot be searched hides whether anything is there.
        found = why == ENOENT || why == ENOTDIR ? SaveFileRead::Missing : SaveFileRead::Unreadable;
        if (error)
            *error = why;
        return -1;
    }
    bool notAFile = false;
    const int fd = OpenRegularFile(path, &notAFile);
    if (fd >= 0) {
        found = SaveFileRead::Read;
        return fd;
    }
    const int why = errno;
    struct stat target;
    if (notAFile || (S_ISLNK(link.st_mode) && stat(path.c_str(), &target) != 0)) {
        found = SaveFileRead::NotAFile;
        return -1;
    }
    found = SaveFileRead::Unreadable;
    if (error)
        *error = why;
    return -1;
}

// The temporary file is always made afresh (O_EXCL opens nothing that is there already), so a FIFO left at
// its name cannot hold the save and a link cannot lead the bytes elsewhere. What stands there goes first; a
// folder cannot, and the save fails.
int CreateTemporaryFile(const std::string& temporary) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST || unlink(temporary.c_str()) != 0)
            return fd;
    }
    return -1;
}

// Why the target may not be replaced; empty when it may: nothing stands there, or a file the game reads,
// which `replacing` then tells.
std::string RefusalToReplace(const std::string& path, bool& replacing) {
    replacing = false;
    const std::string other = DescribeNonFile(path);
    if (!other.empty())
        return other + " stands at " + path + ", where that file belongs";
    SaveFileRead found = SaveFileRead::Missing;
    int error = 0;
    const int fd = OpenSaveFile(path, found, &error);
    if (fd >= 0)
        close(fd);
    if (found == SaveFileRead::Unreadable)
        return path + " cannot be read (" + std::strerror(error) + "), so it is not replaced";
    replacing = found == SaveFileRead::Read;
    return {};
}

bool Refuse(const std::string& path, const std::string& why, std::string* failure) {
    LogFailure("save - cannot write %s: %s", path.c_str(), why.c_str());
    if (failure)
        *failure = why;
    return false;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* failure) {
    bool replacing = false;
    const std::string refusal = RefusalToReplace(path, replacing);
    if (!refusal.empty())
        return Refuse(path, refusal, failure);
    std::string temporary = path + ".tmp";
    int fd = CreateTemporaryFile(temporary);
    if (fd < 0) {
        const int error = errno;
        const std::string other = DescribeNonFile(temporary);
        if (!other.empty())
            return Refuse(path, other + " stands at " + temporary + ", where the save is written first",
                          failure);
        return Refuse(path, "creating " + temporary + " failed (" + std::strerror(error) + ")", failure);
    }
    bool written = WriteAll(fd, static_cast<const unsigned char*>(data), size) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        // Only a file that stood there is kept: where there was none, or it was set aside, nothing is.
        return Refuse(path,
                      "writing " + path + " failed (" + std::strerror(error) + ")" +
                          (replacing ? "; what was saved before is kept" : ""),
                      failure);
    }
    SyncFolderOf(path);
    return true;
}

SaveFileRead ReadSaveFile(const std::string& path, void* buffer, size_t capacity, size_t& length,
                          int* error) {
    length = 0;
    SaveFileRead found = SaveFileRead::Missing;
    const int fd = OpenSaveFile(path, found, error);
    if (fd < 0)
        return found;
    length = ReadUpTo(fd, static_cast<unsigned char*>(buffer), capacity);
    close(fd);
    return SaveFileRead::Read;
}

std::string DescribeNonFile(const std::string& path) {
    struct stat link, target;
    if (lstat(path.c_str(), &link) != 0)
        return {};
    if (!S_ISLNK(link.st_mode))
        return KindOf(link.st_mode);
    if (stat(path.c_str(), &target) != 0)
        return "a link that cannot be followed";
    const std::string kind = KindOf(target.st_mode);
    return kind.empty() ? kind : "a link to " + kind;
}

bool AnythingAt(const std::string& path) {
    struct stat link;
    return lstat(path.c_str(), &link) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool FolderAcceptsFiles(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd); // a file without a name is gone with its last descriptor
        return true;
    }
    // A file system that makes no unnamed file says EOPNOTSUPP; a kernel older than such files takes the flag
    // for a folder opened to be written, and says EISDIR.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    return FolderAcceptsNamedFiles(folder);
}

bool FolderAcceptsNamedFiles(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string probe = folder + "/.write-test-XXXXXX";
    const int fd = mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool SetAside(const std::string& path, std::string* asidePath) {
    if (!AnythingAt(path))
        return true;
    constexpr int kAsideNames = 100;
    int failure = EEXIST; // every name taken
    for (int k = 0; k < kAsideNames; ++k) {
        const std::string aside = path + ".damaged" + (k == 0 ? std::string() : std::to_string(k));
        if (AnythingAt(aside))
            continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) {
            LogFailure("save - %s is damaged: moved aside to %s", path.c_str(), aside.c_str());
            if (asidePath)
                *asidePath = aside;
            return true;
        }
        failure = errno;
        break;
    }
    LogFailure("save - %s is damaged and cannot be moved aside: %s", path.c_str(), std::strerror(failure));
    return false;
}
