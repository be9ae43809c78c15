#include "SceneWriter.h"

int32_t SceneWriter::Tag(const char (&text)[5]) {
    const auto byte = [&](int i) { return uint32_t(uint8_t(text[i])); };
    return int32_t(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
}

SceneWriter& SceneWriter::PutInt32(int32_t value) {
    const uint32_t bits = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes.push_back(uint8_t(bits >> shift));
    return *this;
}

SceneWriter& SceneWriter::PutTag(int32_t tag) {
    return PutInt32(tag);
}

SceneWriter& SceneWriter::PutInt16(int16_t value) {
    const uint16_t bits = uint16_t(value);
    m_bytes.push_back(uint8_t(bits));
    m_bytes.push_back(uint8_t(bits >> 8));
    return *this;
}

SceneWriter& SceneWriter::PutString(const std::string& text) {
    PutInt16(int16_t(text.size() + 1));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
    return *this;
}

SceneWriter& SceneWriter::PutFixed(const std::string& text, size_t size) {
    const size_t length = text.size() < size ? text.size() : size - 1;
    m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + long(length));
    m_bytes.insert(m_bytes.end(), size - length, 0);
    return *this;
}

SceneWriter& SceneWriter::PutBytes(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

SceneWriter& SceneWriter::Scen(const std::string& path) {
    return PutTag(Tag("SCEN")).PutFixed(path, 256);
}
SceneWriter& SceneWriter::Puzz(const std::string& spec) {
    return PutTag(Tag("PUZZ")).PutFixed(spec, 32);
}
SceneWriter& SceneWriter::Prev(const std::string& name) {
    return PutTag(Tag("PREV")).PutFixed(name, 32);
}
SceneWriter& SceneWriter::Show(int16_t value) {
    return PutTag(Tag("SHOW")).PutInt16(value);
}
SceneWriter& SceneWriter::Load(int16_t value) {
    return PutTag(Tag("LOAD")).PutInt16(value);
}
SceneWriter& SceneWriter::Scrl(int16_t value) {
    return PutTag(Tag("SCRL")).PutInt16(value);
}
SceneWriter& SceneWriter::Musc(const Pairs& pairs) {
    return PairChunk("MUSC", pairs);
}
SceneWriter& SceneWriter::Evnt(const Pairs& pairs) {
    return PairChunk("EVNT", pairs);
}
SceneWriter& SceneWriter::Hint(const Pairs& pairs) {
    return PairChunk("HINT", pairs);
}
SceneWriter& SceneWriter::Skip(const Pairs& pairs) {
    return PairChunk("SKIP", pairs);
}
SceneWriter& SceneWriter::Done() {
    return PutTag(Tag("DONE"));
}
SceneWriter& SceneWriter::Object(const std::vector<uint8_t>& record) {
    return PutBytes(record);
}

SceneWriter& SceneWriter::PairChunk(const char (&tag)[5], const Pairs& pairs) {
    PutTag(Tag(tag)).PutInt16(int16_t(pairs.size()));
    for (const auto& [first, second] : pairs)
        PutString(first).PutString(second);
    return *this;
}
