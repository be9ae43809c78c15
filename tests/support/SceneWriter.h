#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Builds scene files (.kvi) chunk by chunk, in the byte layout the scene reader expects: every tag an
// int32 little-endian (so its characters lie reversed), strings as an int16 length that counts the stored
// NUL. Object records come ready-made (tag included) from the object writer. Shared with the sample-game
// generator.
class SceneWriter {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // The four-character constant 'ABCD' as the game holds it: A in the top byte.
    static int32_t Tag(const char (&text)[5]);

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
    // An object record as the object writer makes it: its tag, then its data.
    SceneWriter& Object(const std::vector<uint8_t>& record);

    // Primitives, for chunks that are cut short or malformed on purpose.
    SceneWriter& PutTag(int32_t tag);
    SceneWriter& PutInt16(int16_t value);
    SceneWriter& PutInt32(int32_t value);
    SceneWriter& PutString(const std::string& text); // int16 length with the NUL, then the bytes and NUL
    SceneWriter& PutFixed(const std::string& text, size_t size); // cut to size - 1, NUL-padded
    SceneWriter& PutBytes(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    SceneWriter& PairChunk(const char (&tag)[5], const Pairs& pairs);
    std::vector<uint8_t> m_bytes;
};
