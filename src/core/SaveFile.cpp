#include "core/SaveFile.h"

#include "core/DebugLog.h"
#include "core/PathResolver.h"

#include <cerrno>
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

// Something other than a regular file stands at the path, links followed.
bool HoldsSomethingElse(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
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

} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    if (HoldsSomethingElse(path)) {
        LogFailure("save - cannot write %s: it is no file", path.c_str());
        return false;
    }
    std::string temporary = path + ".tmp";
    int fd = CreateTemporaryFile(temporary);
    if (fd < 0) {
        LogFailure("save - cannot create %s: %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool written = WriteAll(fd, static_cast<const unsigned char*>(data), size) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        LogFailure("save - cannot write %s: %s", path.c_str(), std::strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

SaveFileRead ReadSaveFile(const std::string& path, void* buffer, size_t capacity, size_t& length) {
    length = 0;
    bool notAFile = false;
    const int fd = OpenRegularFile(path, &notAFile);
    if (fd < 0)
        return notAFile ? SaveFileRead::NotAFile : SaveFileRead::Missing;
    length = ReadUpTo(fd, static_cast<unsigned char*>(buffer), capacity);
    close(fd);
    return SaveFileRead::Read;
}

bool FolderAcceptsFiles(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string probe = folder + "/.write-test-" + std::to_string(getpid());
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}
