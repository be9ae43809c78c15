#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct FileStream;

// Reads the little-endian fields of scene and object records from a stream. A field is taken only
// when all of its bytes are there; the first short read marks the reader as ended and the stream as cut,
// and every later read, of this reader or of any other on the stream, fails without touching its output.
// So a truncated record keeps the defaults of the fields it lacks, nothing is read past the data, and the
// bytes of a cut field are never taken for the tag or the fields of what follows.
class RecordReader {
public:
    explicit RecordReader(FileStream* stream) : m_pStream(stream) {}

    bool Ended() const { return m_bEnded; }
    // The data of the stream ended inside a field, whichever reader found it.
    static bool IsCut(const FileStream* stream);

    bool Byte(uint8_t& value);
    bool Int16(int16_t& value);
    bool Int32(int32_t& value);
    bool Float(float& value);

    // A string: int16 length L, then L bytes that include the terminating NUL. L of 0 or less is no
    // string (nullopt) and no bytes. The text ends at its first NUL whatever L says.
    bool String(std::optional<std::string>& value);
    // The same into a fixed field, truncated to size - 1 characters and always terminated; the whole
    // string is consumed. No string leaves an empty text.
    bool String(char* out, size_t size);
    // A fixed-size text field of size bytes, terminated at its last byte whatever the file holds.
    bool FixedText(char* out, size_t size);

    // Reads the next four bytes as a tag; when they are missing or another tag, the stream is set
    // back and false returned (an optional chunk that is not there; fewer than four bytes left do not
    // cut the stream).
    bool OptionalTag(int32_t tag);

    int32_t Tell() const;
    void Seek(int32_t position);

private:
    bool Bytes(void* out, size_t count);

    FileStream* m_pStream;
    bool m_bEnded = false;
};

// The field count of an optional chunk: its first field is always read, and reading stops for good
// once count fields are in, so a count of 0, below 0 or above the chunk's fields reads them all.
class ChunkFieldCount {
public:
    ChunkFieldCount(const RecordReader& reader, int16_t count) : m_reader(reader), m_count(count) {}
    // Whether the next field is read; asked before each field after the first.
    bool More() {
        if (!m_stopped && ++m_read == m_count)
            m_stopped = true;
        return !m_stopped && !m_reader.Ended();
    }

private:
    const RecordReader& m_reader;
    int m_count;
    int m_read = 0;
    bool m_stopped = false;
};

// The four characters 'ABCD' as the game's multi-character constants hold them: A in the top byte.
constexpr int32_t MakeTag(const char (&text)[5]) {
    return int32_t(uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
                   uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3])));
}
