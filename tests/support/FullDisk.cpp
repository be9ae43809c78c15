/*
 * Lowers the soft file-size limit to the given bytes and ignores SIGXFSZ, then restores both saved
 * values on destruction.
 */
#include "support/FullDisk.h"

FullDisk::FullDisk(size_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = m_saved;
    full.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &full);
}

FullDisk::~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}
