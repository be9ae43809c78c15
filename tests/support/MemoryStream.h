#pragma once
#include <cstdint>
#include <vector>

#include "core/FileStream.h"

// A file stream over bytes the test holds, for readers that take a FileStream. Never passed to
// FileClose: the bytes are the test's.
struct MemoryStream {
    explicit MemoryStream(std::vector<uint8_t> content) : bytes(std::move(content)) {
        stream.size = int32_t(bytes.size());
        stream.data = bytes.data();
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FileStream* operator->() { return &stream; }
    operator FileStream*() { return &stream; }

    std::vector<uint8_t> bytes;
    FileStream stream;
};
