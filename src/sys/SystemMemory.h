#pragma once
#include <cstdint>

namespace sys {

// The system's memory figures in bytes.
struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalSwap = 0;
    uint64_t freeSwap = 0;
};

// False when the system does not report its memory.
bool QueryMemoryStatus(MemoryStatus& status);

// The start-up check: the game refuses to run when the system reports no total or no available
// physical memory (swap may well be absent on a healthy machine).
bool IsMemoryReported(const MemoryStatus& status);

} // namespace sys
