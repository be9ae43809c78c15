#include "sys/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

// Opening a device may set it going, whatever the flags.
bool IsDevice(mode_t mode) {
    return S_ISCHR(mode) || S_ISBLK(mode);
}

} // namespace

InstanceLock::~InstanceLock() {
    Release();
}

std::string InstanceLock::DefaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return runtime;
    return "/tmp";
}

std::string InstanceLock::SafeName(std::string_view title) {
    std::string name;
    for (char c : title) {
        auto b = static_cast<unsigned char>(c);
        name += (b < 0x20 || c == '/' || c == '\\' || b == 0x7F) ? '_' : c;
    }
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

std::string InstanceLock::FileNameFor(std::string_view title) {
    return SafeName(title) + ".lock";
}

bool InstanceLock::Acquire(const std::string& folder, std::string_view title) {
    Release();
    m_heldElsewhere = false;
    std::string path = folder + "/" + FileNameFor(title);
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && IsDevice(info.st_mode))
        return false;
    // Without O_NONBLOCK a FIFO there would hold the open until someone wrote to it.
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    // A lock left in a folder that has since become read-only still tells whether another copy runs:
    // flock needs no write access.
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0)
        return false;
    if (::fstat(fd, &info) != 0 || IsDevice(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // flock belongs to the open file description, so a second open in this process conflicts too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::Release() {
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing drops the lock; the file stays, harmless and reused next time
    m_fd = -1;
}

} // namespace sys
