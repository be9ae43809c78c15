#include "scene/ConceptFrame.h"

#include "scene/RecordReader.h"

CConceptFrame::CConceptFrame() {
    m_nTag = MakeTag("CNFR");
}

CConceptFrame::~CConceptFrame() = default;

bool CConceptFrame::Read(FileStream* stream) {
    bool loaded = CObjSprite::Read(stream);
    RecordReader reader(stream);
    if (reader.OptionalTag(MakeTag("FRAM")))
        ReadFrameChunk(reader);
    return loaded;
}

bool CConceptFrame::ReadFrameChunk(RecordReader& reader) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    // The first field is read whatever the count; reading stops once count fields are in. The byte
    // settings are stored as int16 of which the low byte counts.
    ChunkFieldCount fields(reader, count);
    auto lowByte = [&](uint8_t& out) {
        int16_t value = 0;
        if (reader.Int16(value))
            out = uint8_t(value & 0xFF);
    };
    reader.Float(m_fDuration);
    if (fields.More())
        lowByte(m_bTweenToNext);
    if (fields.More())
        lowByte(m_bCrossFade);
    if (fields.More())
        reader.Float(m_fKeyEasePower);
    if (fields.More())
        lowByte(m_bKeyEaseIn);
    if (fields.More())
        lowByte(m_bKeyEaseOut);
    return !reader.Ended();
}
