#pragma once
#include <string>

// For as long as it lives, the calling thread does without the capabilities that let root read, write and
// search where the file rights say no (a container or CI runs the tests as root), so the game meets the
// rights a player meets. Everything comes back when it dies. Without those capabilities to begin with, it
// does nothing.
class WithoutRootOverrides {
public:
    WithoutRootOverrides();
    ~WithoutRootOverrides();
    WithoutRootOverrides(const WithoutRootOverrides&) = delete;
    WithoutRootOverrides& operator=(const WithoutRootOverrides&) = delete;

private:
    unsigned m_effectiveCaps = 0; // the low word of the effective set before, when it was changed
    bool m_dropped = false;
};

// How a file is made one that its player cannot read.
enum class Unreadable {
    NoRights,     // mode 000
    AnotherOwner, // mode 0600, owned by another user
};

// Makes the file at the path unreadable as said, for a thread without root's overrides. False when that
// cannot be done here (another owner needs root).
bool MakeUnreadable(const std::string& path, Unreadable how);
const char* UnreadableName(Unreadable how);
