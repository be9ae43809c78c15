/*
 * Strips the write bits from a folder and its direct entries, remembers each one's rights, and
 * restores them when destroyed. Root's overrides are dropped for the time in between.
 */
#include "ReadOnlyFolder.h"

namespace fs = std::filesystem;

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) {
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    std::vector<fs::path> paths{folder};
    // Takes only the folder's direct entries, not anything deeper.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        paths.push_back(entry.path());
    for (const fs::path& path : paths) {
        const fs::perms perms = fs::status(path).permissions();
        m_saved.push_back({path, perms});
        // Only the three write bits are removed; read and execute bits stay as they were.
        fs::permissions(path, perms & ~writable);
    }
    m_withoutOverrides.emplace();
}

ReadOnlyFolder::~ReadOnlyFolder() {
    m_withoutOverrides.reset();
    // Restores in reverse order, entries before the folder. Errors are ignored so one failure
    // neither stops the rest nor throws from the destructor.
    for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
        std::error_code ignored;
        fs::permissions(saved->path, saved->perms, ignored);
    }
}
