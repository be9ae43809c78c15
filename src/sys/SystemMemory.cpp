#include "sys/SystemMemory.h"

#include <cstdio>
#include <sys/sysinfo.h>

namespace sys {
namespace {

// MemAvailable of /proc/meminfo in bytes (it counts reclaimable cache, which sysinfo's free
// memory does not); 0 when the kernel does not report it.
uint64_t ReadMemAvailable() {
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1)
            break;
    }
    std::fclose(file);
    return kib * 1024;
}

} // namespace

bool QueryMemoryStatus(MemoryStatus& status) {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return false;
    uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    status.totalPhysical = info.totalram * unit;
    status.availablePhysical = ReadMemAvailable();
    if (status.availablePhysical == 0)
        status.availablePhysical = (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit;
    status.totalSwap = info.totalswap * unit;
    status.freeSwap = info.freeswap * unit;
    return true;
}

bool IsMemoryReported(const MemoryStatus& status) {
    return status.totalPhysical != 0 && status.availablePhysical != 0;
}

} // namespace sys
