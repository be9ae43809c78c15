#pragma once
#include <csignal>
#include <cstddef>
#include <sys/resource.h>

// For as long as it lives, files that this process writes, and the processes it starts, may grow to `bytes`
// bytes: a write beyond fails (EFBIG) as a write to a full disk does, rather than ending the process with
// SIGXFSZ. Both the limit and the ignored signal pass on to the processes it starts, and stay with them.
class FullDisk {
public:
    explicit FullDisk(size_t bytes);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = SIG_DFL;
};
