#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Little-endian fields in the layout of the game's scene and object files. Shared by the writers of
// those formats.
class ByteWriter {
public:
    // The four-character constant 'ABCD' as the game holds it: A in the top byte (so the file
    // stores D first).
    static int32_t Tag(const char (&text)[5]) {
        return int32_t(uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
                       uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3])));
    }

    ByteWriter& Byte(uint8_t value) {
        m_bytes.push_back(value);
        return *this;
    }
    ByteWriter& Int16(int16_t value) { return Little(uint16_t(value), 2); }
    ByteWriter& Int32(int32_t value) { return Little(uint32_t(value), 4); }
    ByteWriter& Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Little(bits, 4);
    }
    ByteWriter& PutTag(const char (&text)[5]) { return Int32(Tag(text)); }
    // int16 length counting the NUL, then the text and its NUL.
    ByteWriter& String(const std::string& text) {
        Int16(int16_t(text.size() + 1));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return Byte(0);
    }
    // A string that is not there: length 0, no bytes.
    ByteWriter& NoString() { return Int16(0); }
    // A fixed field: cut to size - 1 characters and padded with NULs.
    ByteWriter& Fixed(const std::string& text, size_t size) {
        std::string cut = text.substr(0, size ? size - 1 : 0);
        m_bytes.insert(m_bytes.end(), cut.begin(), cut.end());
        m_bytes.insert(m_bytes.end(), size - cut.size(), 0);
        return *this;
    }
    ByteWriter& Bytes(const std::vector<uint8_t>& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }

    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t>& Data() { return m_bytes; }

private:
    ByteWriter& Little(uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            m_bytes.push_back(uint8_t(value >> (8 * i)));
        return *this;
    }
    std::vector<uint8_t> m_bytes;
};
