#include "sys/InstanceLock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

size_t InstanceLock::CharacterPrefix(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return text.size();
    auto continuation = [&](size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    // The cut falls inside a character when the bytes before it begin a UTF-8 sequence that runs past it.
    size_t start = limit;
    while (start > 0 && limit - start < 3 && continuation(start))
        --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const size_t length = (lead & 0xE0) == 0xC0   ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 1;
    if (start == limit || start + length <= limit || start + length > text.size())
        return limit;
    for (size_t at = start + 1; at < start + length; ++at)
        if (!continuation(at))
            return limit;
    return start;
}

namespace {

// Cuts a name to the limit, leaving room for '~' and eight hexadecimal digits of an FNV-1a checksum of the
// whole name.
std::string FitName(const std::string& name, size_t limit) {
    if (name.size() <= limit)
        return name;
    uint32_t checksum = 2166136261u;
    for (char c : name)
        checksum = (checksum ^ static_cast<unsigned char>(c)) * 16777619u;
    char tail[16];
    std::snprintf(tail, sizeof tail, "~%08x", checksum);
    const size_t keep = InstanceLock::CharacterPrefix(name, limit - std::strlen(tail));
    return name.substr(0, keep) + tail;
}

constexpr char kLockEnding[] = ".lock";

} // namespace

std::string InstanceLock::SafeName(std::string_view title) {
    std::string name;
    for (char c : title) {
        auto b = static_cast<unsigned char>(c);
        name += (b < 0x20 || c == '/' || c == '\\' || b == 0x7F) ? '_' : c;
    }
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return FitName(name, kMaxName);
}

std::string InstanceLock::FileNameFor(std::string_view title) {
    return FitName(SafeName(title), kMaxName - std::strlen(kLockEnding)) + kLockEnding;
}

bool InstanceLock::Acquire(const std::string& folder, std::string_view title) {
    Release();
    m_heldElsewhere = false;
    m_failure = 0;
    std::string path = folder + "/" + FileNameFor(title);
    struct stat info;
    if (::stat(path.c_str(), &info) == 0 && IsDevice(info.st_mode)) {
        m_failure = ENODEV;
        return false;
    }
    // Without O_NONBLOCK a FIFO there would hold the open until someone wrote to it.
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    // A lock left in a folder that has since become read-only still tells whether another copy runs:
    // flock needs no write access.
    if (fd < 0) {
        const int created = errno;
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
        // Nothing to open: why it could not be created says more than that.
        if (fd < 0)
            m_failure = errno == ENOENT ? created : errno;
    }
    if (fd < 0)
        return false;
    if (::fstat(fd, &info) != 0 || IsDevice(info.st_mode)) {
        m_failure = ENODEV;
        ::close(fd);
        return false;
    }
    // flock belongs to the open file description, so a second open in this process conflicts too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_heldElsewhere = errno == EWOULDBLOCK;
        m_failure = m_heldElsewhere ? 0 : errno;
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
