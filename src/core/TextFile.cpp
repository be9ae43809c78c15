/*
 * Reads line-based text tables and splits and unquotes their cells into caller-owned fixed
 * buffers. VisitTableRows skips the header row and hands each later row, its line ending stripped
 * by ReadTextLine, to the visitor. It stops when the visitor returns false, at a short end row, or
 * at end of file.
 */
#include "core/TextFile.h"

#include "core/StringUtil.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMaxSplitSource = 1023;
constexpr size_t kTableEndLength = 4;
constexpr int kTableLineSize = 1024;

} // namespace

FileStream* OpenTextFile(const char* path) {
    return FileOpen(path, "rb");
}

bool VisitTableRows(const char* path, const std::function<bool(const char* row)>& visit) {
    FileStream* table = OpenTextFile(path);
    if (!table)
        return false;
    char line[kTableLineSize];
    if (ReadTextLine(line, sizeof line, table)) { // the header row
        // A row of kTableEndLength characters or fewer, an empty one included, ends the table.
        while (ReadTextLine(line, sizeof line, table) && std::strlen(line) > kTableEndLength)
            if (!visit(line))
                break;
    }
    FileClose(table);
    // True whenever the file opened, even with no header or no rows.
    return true;
}

char* ReadTextLine(char* buffer, int size, FileStream* stream) {
    if (!FileGets(buffer, size, stream))
        return nullptr;
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n')
        buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '\r')
        buffer[--length] = '\0';
    return buffer;
}

void UnquoteField(char* dst, size_t dstSize, const char* cell) {
    std::string text = cell ? cell : "";
    // The outer quotes go only when the cell both starts and ends with one; a cell of a single '"'
    // becomes empty.
    if (!text.empty() && text.front() == '"' && text.back() == '"') {
        text.erase(0, 1);
        if (!text.empty() && text.back() == '"')
            text.pop_back();
    }
    // Replacing the first pair of quotes until none is left leaves one quote of every run.
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"' || out.empty() || out.back() != '"')
            out += c;
    CopyBounded(dst, dstSize, out);
}

int SplitFieldsInto(const char* source, const char* separators, const FieldBuffer* outputs, int outputCount) {
    for (int i = 0; i < outputCount; ++i)
        if (outputs[i].data && outputs[i].size > 0)
            outputs[i].data[0] = '\0';
    if (!source || !separators)
        return 0;

    // Only the first kMaxSplitSource characters are split.
    const size_t sourceLength = strnlen(source, kMaxSplitSource);
    const std::string_view text(source, sourceLength);
    int stored = 0;
    size_t pos = 0;
    // Runs of separators count as one, so no field is empty. The loop stops at the first output
    // with null data or at the source's end and returns how many were filled.
    while (stored < outputCount && outputs[stored].data) {
        while (pos < text.size() && std::strchr(separators, text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        size_t end = pos;
        while (end < text.size() && !std::strchr(separators, text[end]))
            ++end;
        CopyBounded(outputs[stored].data, outputs[stored].size, text.substr(pos, end - pos));
        ++stored;
        pos = end;
    }
    return stored;
}
