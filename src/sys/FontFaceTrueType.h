#pragma once
#include "sys/FontFace.h"

#include <array>
#include <memory>
#include <vector>

// FreeType's handles, declared here so that this header needs no FreeType include path.
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace sys {

// What the face file lacks and is made up by transforming the outlines, the way the system font mapper
// stands in for a missing bold or italic file.
struct FontSynthesis {
    bool bold = false;
    bool italic = false;
};

// A TrueType or OpenType face rendered by FreeType as grey antialiased masks.
class FontFaceTrueType final : public FontFace {
public:
    // Takes ownership of `face`, also when it fails (null). `bytes` is the memory a face opened from memory
    // reads from (null for a face opened from a file); the face and the library stay alive with this object.
    static std::unique_ptr<FontFace> Create(std::shared_ptr<FT_LibraryRec_> library, FT_FaceRec_* face,
                                            std::shared_ptr<const std::vector<uint8_t>> bytes, int emPixels,
                                            FontSynthesis synthesis, std::string family, bool substitute);
    ~FontFaceTrueType() override;

protected:
    bool RenderGlyph(uint8_t byte, GlyphImage& image) override;
    int PairKerning(uint8_t left, uint8_t right) override;

private:
    struct Metrics {
        int ascent = 0;
        int descent = 0;
    };
    static Metrics LineMetrics(FT_FaceRec_* face, int emPixels);

    FontFaceTrueType(std::shared_ptr<FT_LibraryRec_> library, FT_FaceRec_* face,
                     std::shared_ptr<const std::vector<uint8_t>> bytes, Metrics metrics,
                     FontSynthesis synthesis, std::string family, bool substitute);

    std::shared_ptr<FT_LibraryRec_> m_library;
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    FT_FaceRec_* m_face;
    FontSynthesis m_synthesis;
    std::array<uint32_t, 256> m_glyphIndex{};
};

} // namespace sys
