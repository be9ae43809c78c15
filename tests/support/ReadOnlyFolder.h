#pragma once
#include "support/FileRights.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Makes a folder and the files in it read-only for as long as it lives, as on a read-only medium or a
// folder whose rights were taken away. A process of root (a container, CI) would write there all the
// same, so while it lives the calling thread also does without root's overrides; everything comes back
// when it dies.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    struct Saved {
        std::filesystem::path path;
        std::filesystem::perms perms;
    };
    std::vector<Saved> m_saved;
    // Made after the rights are taken and gone before they come back, which needs root's overrides.
    std::optional<WithoutRootOverrides> m_withoutOverrides;
};
