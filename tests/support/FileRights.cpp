#include "FileRights.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The rights that let root read, write and search where the file rights say no.
constexpr unsigned kOverrides = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER;
constexpr uid_t kAnotherUser = 65534; // "nobody"

// Capabilities belong to a thread: the raw calls change the calling thread's alone.
bool GetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

WithoutRootOverrides::WithoutRootOverrides() {
    __user_cap_data_struct caps[2] = {};
    if (GetCaps(caps) && (caps[0].effective & kOverrides) != 0) {
        m_effectiveCaps = caps[0].effective;
        caps[0].effective &= ~kOverrides;
        m_dropped = SetCaps(caps);
    }
}

WithoutRootOverrides::~WithoutRootOverrides() {
    __user_cap_data_struct caps[2] = {};
    if (m_dropped && GetCaps(caps)) {
        caps[0].effective = m_effectiveCaps;
        SetCaps(caps);
    }
}

bool MakeUnreadable(const std::string& path, Unreadable how) {
    if (how == Unreadable::NoRights)
        return chmod(path.c_str(), 0) == 0;
    return chown(path.c_str(), kAnotherUser, kAnotherUser) == 0 && chmod(path.c_str(), 0600) == 0;
}

const char* UnreadableName(Unreadable how) {
    return how == Unreadable::NoRights ? "a file without read rights" : "a file of another user";
}
