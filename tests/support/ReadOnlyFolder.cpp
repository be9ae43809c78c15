#include "ReadOnlyFolder.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The rights that let root write and search where the file rights say no.
constexpr unsigned kOverrides = 1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER;

bool GetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool SetCaps(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) {
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    std::vector<fs::path> paths{folder};
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        paths.push_back(entry.path());
    for (const fs::path& path : paths) {
        const fs::perms perms = fs::status(path).permissions();
        m_saved.push_back({path, perms});
        fs::permissions(path, perms & ~writable);
    }
    __user_cap_data_struct caps[2] = {};
    if (GetCaps(caps) && (caps[0].effective & kOverrides) != 0) {
        m_effectiveCaps = caps[0].effective;
        caps[0].effective &= ~kOverrides;
        m_capsDropped = SetCaps(caps);
    }
}

ReadOnlyFolder::~ReadOnlyFolder() {
    __user_cap_data_struct caps[2] = {};
    if (m_capsDropped && GetCaps(caps)) {
        caps[0].effective = m_effectiveCaps;
        SetCaps(caps);
    }
    for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
        std::error_code ignored;
        fs::permissions(saved->path, saved->perms, ignored);
    }
}
