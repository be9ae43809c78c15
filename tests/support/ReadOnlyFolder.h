#pragma once
#include <filesystem>
#include <string>
#include <vector>

// Makes a folder and the files in it read-only for as long as it lives, as on a read-only medium or a
// folder whose rights were taken away. A process of root (a container, CI) would write there all the
// same, so while it lives the calling thread also does without the capabilities that override file
// rights; everything comes back when it dies.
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
    unsigned m_effectiveCaps = 0; // the low word of the effective set before, when it was changed
    bool m_capsDropped = false;
};
