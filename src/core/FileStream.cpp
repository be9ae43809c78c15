/*
 * Wraps a pack entry as an in-memory stream with stdio-like calls. FileOpen copies the whole entry
 * out of g_pFileCache; reads and line reads then advance an int32_t position, seeks only move it,
 * and FileClose hands the buffer back to CFileCache::FreeData. The position may be set anywhere,
 * and Remaining turns an out-of-range one into zero readable bytes. The helpers at the end work on
 * FILE handles instead and share nothing with these streams.
 */
#include "core/FileStream.h"

#include "core/FileCache.h"
#include "core/PackFormat.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Bytes readable from the position: none when it lies before the start or at or past the end.
int32_t Remaining(const FileStream* stream) {
    if (stream->position < 0 || stream->position >= stream->size)
        return 0;
    return stream->size - stream->position;
}

} // namespace

FileStream* FileOpen(const char* path, const char* /*mode*/) {
    // Before any cache is built g_pFileCache is null, so every open fails.
    if (!path || !*path || !g_pFileCache)
        return nullptr;
    int32_t size = 0;
    uint8_t* data = g_pFileCache->GetFileData(path, &size);
    if (!data)
        return nullptr;
    auto* stream = new FileStream;
    // An empty entry gives size 0 with a one-byte buffer, so data is not null and reads return 0.
    stream->size = size;
    stream->data = data;
    stream->position = 0;
    return stream;
}

int FileClose(FileStream* stream) {
    if (stream) {
        CFileCache::FreeData(stream->data);
        delete stream;
    }
    return 0;
}

size_t FileRead(void* dst, size_t itemSize, size_t count, FileStream* stream) {
    if (!dst || !stream || itemSize == 0 || count == 0)
        return 0;
    const size_t available = size_t(Remaining(stream));
    // itemSize * count may overflow; anything beyond what is left is cut anyway.
    const size_t wanted = count > available / itemSize ? available : itemSize * count;
    const size_t copied = std::min(wanted, available);
    if (copied == 0)
        return 0;
    std::memcpy(dst, stream->data + stream->position, copied);
    stream->position += int32_t(copied);
    return copied;
}

char* FileGets(char* buffer, int size, FileStream* stream) {
    if (!buffer || size <= 0 || !stream)
        return nullptr;
    const int32_t available = Remaining(stream);
    if (available == 0)
        return nullptr;
    const uint8_t* start = stream->data + stream->position;
    const void* lineFeed = std::memchr(start, '\n', size_t(available));
    // Example: for "ab\ncd" at position 0 the line feed is at offset 2, so the line length is 3
    // and "ab\n" is stored. The next call finds no line feed and takes the 2 remaining bytes.
    const int32_t lineLength =
        lineFeed ? int32_t(static_cast<const uint8_t*>(lineFeed) - start) + 1 : available;
    // With size 1 only the NUL is stored, yet the whole line is still consumed.
    const int32_t stored = std::min(lineLength, size - 1);
    std::memcpy(buffer, start, size_t(stored));
    buffer[stored] = '\0';
    stream->position += lineLength; // a line that did not fit is skipped whole
    return buffer;
}

int FileSeek(FileStream* stream, int64_t offset, int origin) {
    if (!stream)
        return -1;
    int64_t base;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = stream->position;
            break;
        case 2:
            base = stream->size;
            break;
        default:
            return -1;
    }
    const int64_t target = base + offset;
    // The target is checked in 64 bits before narrowing. A negative target is accepted and leaves
    // reads empty until a later seek.
    if (target < INT32_MIN || target > INT32_MAX)
        return -1;
    stream->position = int32_t(target);
    return 0;
}

int32_t FileTell(const FileStream* stream) {
    return stream ? stream->position : -1;
}

int FileGetPos(const FileStream* stream, int32_t* position) {
    if (!stream || !position)
        return -1;
    *position = stream->position;
    return 0;
}

int FileSetPos(FileStream* stream, int32_t position) {
    if (!stream)
        return -1;
    // There is no range check: any value is stored, just as with FileSeek.
    stream->position = position;
    return 0;
}

int ReadInt32(int32_t* value, std::FILE* file) {
    uint8_t bytes[4];
    // ReadLE32 decodes the bytes the same way on any host byte order.
    const bool whole = file && std::fread(bytes, 1, 4, file) == 4;
    if (value)
        *value = whole ? int32_t(ReadLE32(bytes)) : 0;
    return whole ? 1 : 0;
}

int WriteBlock(const void* data, size_t length, std::FILE* file) {
    if (!file)
        return 0;
    // A zero length counts as success without calling fwrite, which returns 0 for a zero-sized
    // item.
    if (length == 0)
        return 1;
    return std::fwrite(data, length, 1, file) == 1 ? 1 : 0;
}

int ReadBlock(void* buffer, size_t length, std::FILE* file) {
    if (!file)
        return 0;
    if (length == 0)
        return 1;
    return std::fread(buffer, length, 1, file) == 1 ? 1 : 0;
}

long GetFileLength(std::FILE* file) {
    // On a failed fseek the position stays where it was. A negative ftell result also becomes 0.
    if (!file || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    return length < 0 ? 0 : length;
}
