#include "core/PackFormat.h"

#include <cstring>

bool BuildPack(const std::vector<PackSourceFile>& files, std::vector<uint8_t>& out, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Offsets are 32-bit signed file positions when read back.
    constexpr uint64_t kMaxPackSize = 0x7FFFFFFFu;

    uint64_t total = kPackHeaderSize + uint64_t(files.size()) * kPackEntrySize;
    for (const PackSourceFile& file : files) {
        if (file.name.empty() || file.name.size() >= size_t(kPackNameSize))
            return fail("name must have 1 to 255 characters: \"" + file.name + "\"");
        if (file.name.find('\0') != std::string::npos)
            return fail("name holds a NUL byte: \"" + file.name + "\"");
        total += file.data.size();
        if (total > kMaxPackSize)
            return fail("pack would reach 2 GiB");
    }

    out.assign(size_t(total), 0);
    WriteLE32(out.data(), uint32_t(files.size()));
    uint32_t dataOffset = uint32_t(kPackHeaderSize + files.size() * kPackEntrySize);
    for (size_t i = 0; i < files.size(); ++i) {
        const PackSourceFile& file = files[i];
        uint8_t* entry = out.data() + kPackHeaderSize + i * kPackEntrySize;
        std::memcpy(entry, file.name.data(), file.name.size());
        WriteLE32(entry + kPackEntryOffsetField, dataOffset);
        WriteLE32(entry + kPackEntrySizeField, uint32_t(file.data.size()));
        if (!file.data.empty())
            std::memcpy(out.data() + dataOffset, file.data.data(), file.data.size());
        dataOffset += uint32_t(file.data.size());
    }
    return true;
}
