#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ByteWriter.h"

// Builds scene files (.kvi) chunk by chunk, in the byte layout the scene reader expects: every tag an
// int32 little-endian (so its characters lie reversed), strings as an int16 length that counts the stored
// NUL. Object records come whole (tag included) from the object writer. Shared with the sample-game
// generator.
class SceneWriter {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    SceneWriter& Scen(const std::string& path); // fixed 256 bytes
    SceneWriter& Puzz(const std::string& spec); // fixed 32 bytes
    SceneWriter& Prev(const std::string& name); // fixed 32 bytes
    SceneWriter& Show(int16_t value);
    SceneWriter& Load(int16_t value);
    SceneWriter& Scrl(int16_t value);
    SceneWriter& Musc(const Pairs& conditionAndSound);
    SceneWriter& Evnt(const Pairs& conditionAndScript);
    SceneWriter& Hint(const Pairs& conditionAndScript);
    SceneWriter& Skip(const Pairs& specAndScript);
    SceneWriter& Done();
    SceneWriter& Object(const std::vector<uint8_t>& record);

    // For chunks that are cut short or malformed on purpose.
    ByteWriter& Raw() { return m_out; }

    const std::vector<uint8_t>& Bytes() const { return m_out.Data(); }

private:
    SceneWriter& PairChunk(const char (&tag)[5], const Pairs& pairs);
    ByteWriter m_out;
};
