/*
 * Tests the font registry, which takes font files from memory, finds their faces by family name
 * whatever the case, picks the file of the asked weight and slant, makes bold and italic from a
 * file that lacks them, falls back to system fonts, and refuses bad sizes and damaged files. The
 * helpers read installed font files and give them renamed families, so that in a fresh registry
 * only the registration can answer for them. RegisterFont must come before CreateFace for a
 * registered family to be found. Ink and InkCentre measure drawn coverage, to tell bold and
 * slanted synthesis from plain glyphs.
 */
#include "sys/FontRegistry.h"
#include "support/FontTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fonttest::ReadFile;
using fonttest::Renamed;

namespace {

// Returns false (and fails the test) when a Debian font file is not installed.
bool Register(sys::FontRegistry& registry, const std::vector<uint8_t>& bytes) {
    // EXPECT_FALSE records the failure without stopping, so an empty buffer still reaches
    // RegisterFont, which refuses it (the "empty" case below), and the caller's ASSERT then ends
    // the test.
    EXPECT_FALSE(bytes.empty()) << "font file missing: scripts/deps.sh installs it";
    return registry.RegisterFont(bytes.data(), bytes.size());
}

std::vector<uint8_t> MemfntSans() {
    // The renamed family is unknown to the system, so a face for "Memfnt Sans" can only come from
    // this registered copy.
    return Renamed(ReadFile(fonttest::kDejaVuSans), "DejaVu", "Memfnt");
}

// The directory is joined straight to the file name, so it has to end with a path separator;
// "BoldItalic" gives LiberationSans-BoldItalic.ttf.
std::vector<uint8_t> ZanderfontSans(const char* style) {
    return Renamed(ReadFile(std::string(fonttest::kLiberationSansDir) + "LiberationSans-" + style + ".ttf"),
                   "Liberation", "Zanderfont");
}

// Sum of the coverage of every glyph of a text: more for bold strokes.
long Ink(sys::FontFace& face, std::string_view text) {
    // A long adds up to 255 per mask pixel, which leaves ample room at the sizes used here.
    long ink = 0;
    // The pen positions are ignored: only the total coverage counts, so kerning or placement
    // cannot change the result.
    face.DrawGlyphs(text, 0, 0, [&](const sys::GlyphMask& glyph, int, int) {
        for (int row = 0; row < glyph.height; ++row)
            for (int col = 0; col < glyph.width; ++col)
                ink += glyph.alpha[row * glyph.pitch + col];
    });
    return ink;
}

// Mean ink column of one mask row.
double InkCentre(const sys::GlyphMask& glyph, int row) {
    // For a row with alpha {0, 255, 255, 0} the result is (255 + 510) / 510 = 1.5; a row without
    // ink gives -1.
    double sum = 0, weighted = 0;
    for (int col = 0; col < glyph.width; ++col) {
        sum += glyph.alpha[row * glyph.pitch + col];
        weighted += col * glyph.alpha[row * glyph.pitch + col];
    }
    return sum > 0 ? weighted / sum : -1;
}

} // namespace

TEST(FontRegistry, RegisteredFontIsFoundByFamilyWithoutCaseAndKeepsItsOwnCopy) {
    sys::FontRegistry registry;
    {
        std::vector<uint8_t> bytes = MemfntSans();
        ASSERT_TRUE(Register(registry, bytes));
        // Overwriting the buffer once it is registered shows the registry kept its own bytes: the
        // lookups and the measure below would fail or give other values if it still read the
        // caller's.
        std::fill(bytes.begin(), bytes.end(), 0xCD); // the caller frees its bytes after registering
    }
    std::vector<sys::FontDescription> fonts = registry.RegisteredFonts();
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].family, "Memfnt Sans");
    EXPECT_EQ(fonts[0].style, "Book");
    EXPECT_FALSE(fonts[0].bold);
    EXPECT_FALSE(fonts[0].italic);

    // The query's case differs from the family's on every letter, yet FamilyName gives the
    // registered spelling.
    auto face = registry.CreateFace("mEMFNT sans", 16, false, false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->FamilyName(), "Memfnt Sans");
    EXPECT_FALSE(face->IsSubstitute());
    EXPECT_GT(face->Measure("Hello").width, 0);

    // The system does not know the family: without the registration it is a stand-in.
    sys::FontRegistry empty;
    // A separate registry with nothing registered has to fall back and so flags the face as a
    // substitute.
    auto standIn = empty.CreateFace("Memfnt Sans", 16, false, false);
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->IsSubstitute());
}

TEST(FontRegistry, PicksTheRegisteredFileOfTheAskedWeightAndSlant) {
    sys::FontRegistry registry;
    // Registered in the reverse of the order asked below, so a registry that answered with the
    // first match of the family would give the bold italic file for a plain request.
    for (const char* style : {"BoldItalic", "Italic", "Bold", "Regular"})
        ASSERT_TRUE(Register(registry, ZanderfontSans(style)));

    struct Case {
        bool bold;
        bool italic;
        const char* style;
    };
    for (const Case& c : {Case{false, false, "Regular"}, Case{true, false, "Bold"},
                          Case{false, true, "Italic"}, Case{true, true, "Bold Italic"}}) {
        auto face = registry.CreateFace("zanderfont sans", 20, c.bold, c.italic);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->StyleName(), c.style) << "bold " << c.bold << " italic " << c.italic;
        EXPECT_FALSE(face->IsSubstitute());
    }
}

// Both files share the typographic family "Memfnt Sans"; the Windows family names tell them apart, and the
// condensed one registered first must not answer for the plain family.
TEST(FontRegistry, WindowsFamilyNameSeparatesWidthVariantsOfOneTypographicFamily) {
    sys::FontRegistry registry;
    std::string condensedPath = fonttest::kDejaVuSans;
    // 14 is the length of "DejaVuSans.ttf"; the path has to contain it, or find returns npos and
    // replace throws.
    condensedPath.replace(condensedPath.find("DejaVuSans.ttf"), 14, "DejaVuSansCondensed.ttf");
    // The condensed file is registered first, so a plain request that simply took the first match
    // would get it.
    ASSERT_TRUE(Register(registry, Renamed(ReadFile(condensedPath), "DejaVu", "Memfnt")));
    ASSERT_TRUE(Register(registry, MemfntSans()));

    auto plain = registry.CreateFace("Memfnt Sans", 32, false, false);
    auto condensed = registry.CreateFace("Memfnt Sans Condensed", 32, false, false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(condensed, nullptr);
    EXPECT_EQ(plain->FamilyName(), "Memfnt Sans");
    EXPECT_EQ(condensed->FamilyName(), "Memfnt Sans Condensed");
    // At the same em size the plain face has to come out wider, which shows each name reached its
    // own file.
    EXPECT_GT(plain->Measure("mmmm").width, condensed->Measure("mmmm").width);
}

TEST(FontRegistry, SynthesisesBoldAndItalicTheFileLacks) {
    sys::FontRegistry registry;
    ASSERT_TRUE(Register(registry, MemfntSans()));
    auto regular = registry.CreateFace("Memfnt Sans", 32, false, false);
    auto bold = registry.CreateFace("Memfnt Sans", 32, true, false);
    auto italic = registry.CreateFace("Memfnt Sans", 32, false, true);
    ASSERT_TRUE(regular && bold && italic);
    // Only one file is registered, so the bold face keeps that file's style name.
    EXPECT_EQ(bold->StyleName(), "Book"); // the same file, made heavier
    // Integer arithmetic: the bold face needs more than 110 percent of the regular ink.
    EXPECT_GT(Ink(*bold, "Hello"), Ink(*regular, "Hello") * 11 / 10);
    EXPECT_GE(bold->Measure("Hello").width, regular->Measure("Hello").width);

    // An upright 'l' has its ink in the same column top and bottom; a slanted one leans right.
    const sys::GlyphMask* upright = regular->Glyph('l');
    const sys::GlyphMask* slanted = italic->Glyph('l');
    ASSERT_TRUE(upright && slanted && upright->alpha && slanted->alpha);
    EXPECT_NEAR(InkCentre(*upright, 0), InkCentre(*upright, upright->height - 1), 0.5);
    // Row 0 is the top of the mask: its ink centre has to lie more than three columns right of the
    // bottom row's.
    EXPECT_GT(InkCentre(*slanted, 0) - InkCentre(*slanted, slanted->height - 1), 3.0);
}

TEST(FontRegistry, SystemFontsStandInForFamiliesNotRegistered) {
    sys::FontRegistry registry;
    // The system's own Liberation Serif answers a query in mixed case, with a real bold italic
    // file, so no substitute.
    auto serif = registry.CreateFace("liberation SERIF", 16, true, true);
    ASSERT_NE(serif, nullptr);
    EXPECT_EQ(serif->FamilyName(), "Liberation Serif");
    EXPECT_EQ(serif->StyleName(), "Bold Italic");
    EXPECT_FALSE(serif->IsSubstitute());

    // A family nobody has gets the system's default face, marked as a stand-in, and still draws.
    auto unknown = registry.CreateFace("No Such Family Qx", 16, false, false);
    ASSERT_NE(unknown, nullptr);
    EXPECT_TRUE(unknown->IsSubstitute());
    EXPECT_FALSE(unknown->FamilyName().empty());
    EXPECT_GT(unknown->Measure("abc").width, 0);
    EXPECT_GT(unknown->LineHeight(), 0);
}

TEST(FontRegistry, RefusesSizesOutsideTheUsableRange) {
    sys::FontRegistry registry;
    // kMaxEmPixels + 1 probes just past the edge, 1 << 30 far past it; zero and negative sizes are
    // refused too.
    for (int em : {0, -16, sys::FontRegistry::kMaxEmPixels + 1, 1 << 30})
        EXPECT_EQ(registry.CreateFace("DejaVu Sans", em, false, false), nullptr) << em;
    // Both ends of the range, 1 and kMaxEmPixels, are accepted.
    for (int em : {1, sys::FontRegistry::kMaxEmPixels})
        EXPECT_NE(registry.CreateFace("DejaVu Sans", em, false, false), nullptr) << em;
}

// Damaged font files from a pack: refused, or, if FreeType still opens them, every glyph it gives is
// a well-formed mask. Run under the sanitizers, this also shows that nothing reads out of bounds.
TEST(FontRegistry, DamagedFontFilesAreRefusedOrStaySafe) {
    std::vector<uint8_t> good = ReadFile(fonttest::kDejaVuSans);
    ASSERT_GT(good.size(), 4096u);
    auto truncated = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    // from + count must stay within the file; the size check above makes 12 + 256 and the thirds
    // fit.
    auto scribbled = [&](size_t from, size_t count, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        std::fill(bytes.begin() + from, bytes.begin() + from + count, value);
        return bytes;
    };
    std::string text = "this is not a font file at all";

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // With mustRefuse false, either refusing or registering is accepted; a registered file
        // must then give well-formed masks.
        bool mustRefuse;
    };
    std::vector<Case> cases = {
        {"empty", {}, true},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), true},
        {"header only", truncated(12), true},
        {"table directory cut", truncated(100), true},
        {"first 4 KiB", truncated(4096), false},
        {"first half", truncated(good.size() / 2), false},
        {"table offsets overwritten", scribbled(12, 256, 0xFF), false},
        {"glyph data overwritten", scribbled(good.size() / 3, good.size() / 3, 0xA5), false},
    };
    for (const Case& c : cases) {
        sys::FontRegistry registry;
        bool registered = registry.RegisterFont(c.bytes.data(), c.bytes.size());
        if (c.mustRefuse) {
            EXPECT_FALSE(registered) << c.what;
        }
        if (!registered)
            continue;
        for (const sys::FontDescription& font : registry.RegisteredFonts()) {
            // Asking bold italic also runs the synthesis on the damaged data whenever the file has
            // no such style.
            auto face = registry.CreateFace(font.family, 24, true, true);
            if (!face)
                continue;
            for (int byte = 0; byte < 256; ++byte) {
                const sys::GlyphMask* glyph = face->Glyph(static_cast<uint8_t>(byte));
                if (!glyph)
                    continue;
                // A mask has pixels exactly when it has a buffer, and a pitch of at least its
                // width keeps row * pitch + col inside each row.
                EXPECT_EQ(glyph->alpha != nullptr, glyph->width > 0 && glyph->height > 0) << c.what << byte;
                EXPECT_GE(glyph->pitch, glyph->width) << c.what << byte;
            }
        }
    }
    sys::FontRegistry registry;
    // A null pointer with a nonzero size is refused and leaves the registry empty.
    EXPECT_FALSE(registry.RegisterFont(nullptr, 100));
    EXPECT_TRUE(registry.RegisteredFonts().empty());
}
