#pragma once
#include "TestGameFolder.h"
#include "core/PackFormat.h"

#include <string>
#include <string_view>
#include <vector>

// Builds a pack in memory from (relative path, bytes) entries, in the order they are added.
// Paths are stored as given: the game asks for them with backslashes ("text\\events.txt").
class PackWriter {
public:
    PackWriter& Add(std::string name, std::string_view bytes);
    PackWriter& Add(std::string name, const std::vector<uint8_t>& bytes);

    // The pack's bytes; throws when an entry cannot be stored (a name of 256 characters or more).
    std::vector<uint8_t> Bytes() const;

private:
    std::vector<PackSourceFile> m_files;
};
