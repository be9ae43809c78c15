/*
 * Reads fixed-size, little-endian fields from a FileStream. Every typed read goes through Bytes,
 * which checks the bytes left before reading; a shortfall sets this reader's ended flag and the
 * stream's shared cut flag. Strings carry an int16 length prefix, fixed texts are bounded by the
 * caller's size, and OptionalTag reads ahead and rewinds when the tag is absent.
 */
#include "scene/RecordReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/FileStream.h"

bool RecordReader::IsCut(const FileStream* stream) {
    return stream && stream->cut;
}

bool RecordReader::Bytes(void* out, size_t count) {
    if (!m_pStream)
        return false;
    // The cut flag lives on the stream, so a cut found by another reader ends this one too.
    if (m_pStream->cut)
        m_bEnded = true;
    if (m_bEnded)
        return false;
    int32_t start = 0;
    FileGetPos(m_pStream, &start);
    // For example, with size 10, position 8 and count 4, only 2 bytes are left, so the stream is
    // cut without reading.
    if (start < 0 || start > m_pStream->size || size_t(m_pStream->size - start) < count) {
        // A partial field is not taken: the rest of the data is left unread.
        m_bEnded = true;
        m_pStream->cut = true;
        return false;
    }
    return FileRead(out, 1, count, m_pStream) == count;
}

bool RecordReader::Byte(uint8_t& value) {
    return Bytes(&value, 1);
}

bool RecordReader::Int16(int16_t& value) {
    uint8_t b[2];
    if (!Bytes(b, 2))
        return false;
    // Bytes 0x34 0x12 give 0x1234, and the cast through uint16 turns 0xFF 0xFF into -1.
    value = int16_t(uint16_t(b[0] | b[1] << 8));
    return true;
}

bool RecordReader::Int32(int32_t& value) {
    uint8_t b[4];
    if (!Bytes(b, 4))
        return false;
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

bool RecordReader::Float(float& value) {
    int32_t bits = 0;
    if (!Int32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool RecordReader::String(std::optional<std::string>& value) {
    int16_t length = 0;
    if (!Int16(length))
        return false;
    if (length <= 0) {
        value.reset();
        return true;
    }
    std::vector<char> bytes(static_cast<size_t>(length));
    if (!Bytes(bytes.data(), bytes.size()))
        return false;
    // strnlen stops at the first NUL, so a five-byte field "ab\0cd" yields "ab"; without any NUL
    // all five bytes are kept.
    value.emplace(bytes.data(), strnlen(bytes.data(), bytes.size()));
    return true;
}

bool RecordReader::String(char* out, size_t size) {
    std::optional<std::string> text;
    if (!String(text))
        return false;
    if (size == 0)
        return true;
    // One byte is kept back for the terminator written below.
    size_t length = text ? std::min(text->size(), size - 1) : 0;
    if (length)
        std::memcpy(out, text->data(), length);
    out[length] = 0;
    return true;
}

bool RecordReader::FixedText(char* out, size_t size) {
    if (size == 0)
        return true;
    std::vector<char> bytes(size);
    if (!Bytes(bytes.data(), size))
        return false;
    bytes[size - 1] = 0;
    std::memcpy(out, bytes.data(), size);
    return true;
}

bool RecordReader::OptionalTag(int32_t tag) {
    if (m_bEnded || !m_pStream || m_pStream->cut)
        return false;
    int32_t start = Tell();
    int32_t found = 0;
    if (Int32(found) && found == tag)
        return true;
    // A short tag read sets both flags; clearing them means a missing optional chunk does not end
    // the reading of what follows.
    m_bEnded = false;
    m_pStream->cut = false;
    Seek(start);
    return false;
}

int32_t RecordReader::Tell() const {
    int32_t position = 0;
    if (m_pStream)
        FileGetPos(m_pStream, &position);
    return position;
}

void RecordReader::Seek(int32_t position) {
    if (m_pStream)
        FileSetPos(m_pStream, position);
}
