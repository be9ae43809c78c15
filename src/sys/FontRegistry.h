#pragma once
#include "sys/FontFace.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;

namespace sys {

// A registered face as its file names it (1252 text).
struct FontDescription {
    std::string family;
    std::string style;
    bool bold = false;
    bool italic = false;
};

// The fonts the game brings in its packs, registered from memory for the life of the registry, and the
// one place where faces are created: by family name, registered fonts first, then the system's fonts.
class FontRegistry {
public:
    // Larger sizes are refused: a bad size in a data file must not allocate glyph masks of gigabytes.
    static constexpr int kMaxEmPixels = 512;

    FontRegistry();
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Copies a TrueType or OpenType file (every face of a collection) and reads its family and style names.
    // False when the bytes are not a font FreeType can open with scalable outlines.
    bool RegisterFont(const uint8_t* data, size_t size);
    std::vector<FontDescription> RegisteredFonts() const;

    // A face of `family` (1252, matched without regard to case) whose em square is `emPixels` high: the
    // height a negative font height asks for on Windows. Bold means weight 700, else 400. A registered
    // font of the family wins over the system's; a missing weight or slant is synthesised. A family nobody
    // has gets the system's stand-in, marked by FontFace::IsSubstitute(). Null when the size is outside
    // 1..kMaxEmPixels or no font can be opened at all.
    std::unique_ptr<FontFace> CreateFace(std::string_view family, int emPixels, bool bold, bool italic);

private:
    struct Entry {
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        long faceIndex = 0;
        FontDescription description;
        std::vector<std::string> familyNames;      // the Windows family names (name ID 1)
        std::vector<std::string> otherFamilyNames; // typographic family and FreeType's family name
        int weight = 400;
    };

    bool AddEntry(const std::shared_ptr<const std::vector<uint8_t>>& bytes, long faceIndex);
    const Entry* FindRegistered(std::string_view family, bool bold, bool italic) const;
    std::unique_ptr<FontFace> CreateRegisteredFace(const Entry& entry, int emPixels, bool bold, bool italic);
    std::unique_ptr<FontFace> CreateSystemFace(std::string_view family, int emPixels, bool bold, bool italic);

    std::shared_ptr<FT_LibraryRec_> m_library;
    std::vector<Entry> m_entries;
};

} // namespace sys
