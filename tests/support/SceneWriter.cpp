/*
 * Appends scene chunks to one byte buffer, each a tag followed by its payload, and returns itself
 * so that calls chain in file order.
 */
#include "SceneWriter.h"

SceneWriter& SceneWriter::Scen(const std::string& path) {
    // Scen, Puzz and Prev write fixed-width fields, unlike the length-prefixed strings of the pair
    // chunks.
    m_out.PutTag("SCEN").Fixed(path, 256);
    return *this;
}

SceneWriter& SceneWriter::Puzz(const std::string& spec) {
    m_out.PutTag("PUZZ").Fixed(spec, 32);
    return *this;
}

SceneWriter& SceneWriter::Prev(const std::string& name) {
    m_out.PutTag("PREV").Fixed(name, 32);
    return *this;
}

SceneWriter& SceneWriter::Show(int16_t value) {
    m_out.PutTag("SHOW").Int16(value);
    return *this;
}

SceneWriter& SceneWriter::Load(int16_t value) {
    m_out.PutTag("LOAD").Int16(value);
    return *this;
}

SceneWriter& SceneWriter::Scrl(int16_t value) {
    m_out.PutTag("SCRL").Int16(value);
    return *this;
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
    // DONE carries only its tag.
    m_out.PutTag("DONE");
    return *this;
}

SceneWriter& SceneWriter::Object(const std::vector<uint8_t>& record) {
    // The record already holds its own tag, so nothing is written before it.
    m_out.Bytes(record);
    return *this;
}

SceneWriter& SceneWriter::PairChunk(const char (&tag)[5], const Pairs& pairs) {
    // The pair count goes first as an int16, then each pair as two strings, the condition or spec
    // before the script or sound.
    m_out.PutTag(tag).Int16(int16_t(pairs.size()));
    for (const auto& [first, second] : pairs)
        m_out.String(first).String(second);
    return *this;
}
