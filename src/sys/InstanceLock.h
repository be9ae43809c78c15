#pragma once
#include <string>
#include <string_view>

namespace sys {

// Marks a running copy of the game: an exclusive lock on a file named after the game's title.
// A second lock on the same name fails while the first is held, whether it is taken by another
// process or by this one. The lock ends with the object (or with the process, however it ends).
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has the lock, or the lock file can neither be created nor opened. A lock
    // file that exists in a folder that cannot be written is locked through a read-only descriptor. Opening
    // never waits (a FIFO in the lock file's place is locked as a file is), and a device there is never
    // opened: no lock. A lock that could not be made is no sign that nobody holds it: see FailureError.
    bool Acquire(const std::string& folder, std::string_view title);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }
    // The last Acquire failed because another holder has the lock (rather than for want of a lock file).
    bool HeldElsewhere() const { return m_heldElsewhere; }
    // Why the last Acquire made no lock, as an errno value (ENODEV: a device stands at the lock file's
    // name); 0 after a lock was taken or another holder had it.
    int FailureError() const { return m_failure; }

    // $XDG_RUNTIME_DIR when set, else /tmp.
    static std::string DefaultFolder();
    // The title as the name of one file or folder: every character that cannot stand in a name (a slash, a
    // backslash, a control character) becomes '_', and a name that would be empty, "." or ".." gets a '_'
    // before it. The save folder is named so too. A name longer than a file name may be (kMaxName bytes) is
    // cut between two characters and ends in '~' and a checksum of the whole name, so that titles that
    // differ past the cut still name different files.
    static std::string SafeName(std::string_view title);
    // SafeName with ".lock", the whole within kMaxName bytes.
    static std::string FileNameFor(std::string_view title);
    // The length of the longest start of the text within limit bytes that does not end inside a character:
    // a cut never splits a UTF-8 sequence. Bytes that are not part of one (Windows-1252 text) are
    // characters of their own.
    static size_t CharacterPrefix(std::string_view text, size_t limit);

    static constexpr size_t kMaxName = 255; // bytes of a file name

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
    int m_failure = 0;
};

} // namespace sys
