#include "platform/TextureManagerOS.h"

#include "core/FileCache.h"
#include "core/PathResolver.h"
#include "core/StringUtil.h"
#include "sys/Image.h"
#include "sys/Texture.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Larger loose files are no picture the game can show (the decoder refuses more than 8192 pixels a side).
constexpr long kMaxLooseImageBytes = 256L << 20;

// The bytes of a loose file; false when it cannot be opened or read whole, or is no regular file (a
// folder opens too, and reports a size of its own).
bool ReadLooseFile(const char* path, std::vector<uint8_t>& bytes) {
    std::FILE* file = OpenLooseFile(path, "rb");
    if (!file)
        return false;
    struct stat status {};
    bool ok = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) &&
              status.st_size <= kMaxLooseImageBytes && std::fseek(file, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kMaxLooseImageBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

// A development path ("...\run\scenes\a.png") is also looked for as the part after "\run\".
bool ReadFromDisk(const char* path, std::vector<uint8_t>& bytes) {
    if (ReadLooseFile(path, bytes))
        return true;
    std::string relative = path;
    StripRunPrefix(relative.data());
    relative.resize(std::char_traits<char>::length(relative.c_str()));
    return relative != path && ReadLooseFile(relative.c_str(), bytes);
}

bool ReadImageBytes(const char* path, std::vector<uint8_t>& bytes) {
    int32_t size = 0;
    uint8_t* packed = g_pFileCache ? g_pFileCache->GetFileData(path, &size) : nullptr;
    if (!packed)
        return ReadFromDisk(path, bytes);
    bytes.assign(packed, packed + size);
    CFileCache::FreeData(packed);
    return true;
}

} // namespace

TextureRecord* CTextureManagerOS::LoadTexture(const char* path) {
    if (!path)
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadImageBytes(path, bytes))
        return nullptr;
    sys::Image image;
    constexpr int kMaxSide = std::numeric_limits<int16_t>::max(); // sizes are held as int16
    if (!sys::DecodeImage(bytes.data(), bytes.size(), image) || image.width > kMaxSide ||
        image.height > kMaxSide)
        return nullptr;
    auto record = std::make_unique<TextureRecord>();
    record->name = path;
    record->width = int16_t(image.width);
    record->height = int16_t(image.height);
    record->format =
        image.format == sys::PixelFormat::A8R8G8B8 ? TextureFormat::A8R8G8B8 : TextureFormat::X8R8G8B8;
    record->texture = new sys::Texture(std::move(image));
    return record.release();
}

void CTextureManagerOS::FreeTexture(TextureRecord* record) {
    if (!record)
        return;
    delete record->texture;
    record->texture = nullptr;
    record->name.clear();
}
