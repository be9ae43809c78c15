#include "OggChecksums.h"

#include <ogg/ogg.h>

#include <cstring>

void SetOggChecksums(std::vector<uint8_t>& bytes) {
    // The fixed header: "OggS", version, flags, granule position (8), serial (4), sequence (4), checksum (4)
    // and the number of segments, whose lengths follow.
    constexpr size_t kFixedHeader = 27;
    constexpr size_t kSegmentCountAt = 26;
    size_t at = 0;
    while (at + kFixedHeader <= bytes.size()) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const size_t headerSize = kFixedHeader + bytes[at + kSegmentCountAt];
        if (at + headerSize > bytes.size())
            return;
        size_t bodySize = 0;
        for (size_t i = at + kFixedHeader; i < at + headerSize; ++i)
            bodySize += bytes[i];
        if (at + headerSize + bodySize > bytes.size())
            return;
        ogg_page page{&bytes[at], long(headerSize), &bytes[at + headerSize], long(bodySize)};
        ogg_page_checksum_set(&page);
        at += headerSize + bodySize;
    }
}
