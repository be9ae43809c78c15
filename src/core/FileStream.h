#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// A file from the packs, held whole in memory and read with an stdio-like interface.
struct FileStream {
    int32_t size = 0;
    uint8_t* data = nullptr; // freed through CFileCache::FreeData
    int32_t position = 0;    // may lie outside 0..size after a seek; reads there copy nothing
    // Set by a reader of binary records when the data ends inside a field: the bytes left are no field's,
    // and nothing after them can be read in step.
    bool cut = false;
};

// Null for an empty path or one that no pack holds. The mode is accepted for the callers' sake ("rb"):
// every stream is read-only.
FileStream* FileOpen(const char* path, const char* mode);
int FileClose(FileStream* stream);

// Copies up to itemSize * count bytes from the position and returns the number of BYTES copied.
size_t FileRead(void* dst, size_t itemSize, size_t count, FileStream* stream);

// Reads one line (through its line feed) storing at most size - 1 characters and a NUL; the rest of a long
// line is skipped. Null at or past the end.
char* FileGets(char* buffer, int size, FileStream* stream);

// origin 0 from the start, 1 from the position, 2 from the end. 0, or -1 (position unchanged) for another
// origin or a position that does not fit 32 bits.
int FileSeek(FileStream* stream, int64_t offset, int origin);
int32_t FileTell(const FileStream* stream);
int FileGetPos(const FileStream* stream, int32_t* position);
int FileSetPos(FileStream* stream, int32_t position);

// Helpers for files on disk (save files, pack headers). Numbers are little-endian.
int ReadInt32(int32_t* value, std::FILE* file);                   // 1, or 0 with *value = 0 on a short read
int WriteBlock(const void* data, size_t length, std::FILE* file); // 1 when all of it was written
int ReadBlock(void* buffer, size_t length, std::FILE* file);      // 1 when all of it was read
long GetFileLength(std::FILE* file);                              // leaves the file at its start
