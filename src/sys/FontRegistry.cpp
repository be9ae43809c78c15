/*
 * Keeps the fonts registered from memory and creates every face, all sharing one FreeType library.
 * RegisterFont copies a file, and AddEntry reads the names, weight and slant of each face in it.
 * CreateFace first looks for a registered family with FindRegistered and reopens that face from
 * the stored bytes; otherwise it asks fontconfig for a system file. Either way,
 * FontFaceTrueType::Create receives shared pointers to the library and any bytes, so faces keep
 * those alive on their own.
 */
#include "sys/FontRegistry.h"

#include "sys/FontFaceTrueType.h"
#include "sys/Win1252.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace sys {

namespace {

constexpr int kRegularWeight = 400;
constexpr int kBoldWeight = 700;
// A face from this weight up counts as bold and is not emboldened further.
constexpr int kBoldThreshold = 600;
// A collection with more faces than this is not a font file the game ships.
constexpr long kMaxCollectionFaces = 64;

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded; bytes from 0x80 up must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool ContainsNoCase(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return EqualNoCase(n, name); });
}

void AddUnique(std::vector<std::string>& names, std::string name) {
    // Empty names are dropped, and duplicates are found by exact, case-sensitive comparison.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(std::move(name));
}

// A name-table string as 1252 text: UTF-16BE on the Unicode and Windows platforms, Mac Roman (kept only
// in its ASCII half) on the Macintosh one; other encodings give nothing.
std::string DecodeName(const FT_SfntName& name) {
    std::string out;
    if (name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
        for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
            char32_t unit = static_cast<char32_t>(name.string[i] << 8 | name.string[i + 1]);
            out += static_cast<char>(UnicodeToCp1252(unit));
        }
    } else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN) {
        for (FT_UInt i = 0; i < name.string_len; ++i)
            out += name.string[i] < 0x80 ? static_cast<char>(name.string[i]) : '?';
    }
    return out;
}

// fontconfig loads its configuration on first use and keeps it for the process; handing it back at exit
// keeps the leak checker's report to our own allocations.
void ReleaseFontConfigAtExit() {
    // The static makes the registration happen once per process, however often this is called.
    static const bool registered = std::atexit(FcFini) == 0;
    (void)registered;
}

// Destroys the pattern it holds when it goes out of scope, so every early return in
// CreateSystemFace frees it.
struct FontConfigPattern {
    FcPattern* pattern = nullptr;
    ~FontConfigPattern() {
        if (pattern)
            FcPatternDestroy(pattern);
    }
};

} // namespace

FontRegistry::FontRegistry() {
    FT_Library library = nullptr;
    // When initialisation fails, m_library stays null and RegisterFont and CreateFace return false
    // or null. The deleter runs when the last owner lets go, whether that is the registry or a
    // face.
    if (FT_Init_FreeType(&library) == 0)
        m_library.reset(library, [](FT_Library lib) { FT_Done_FreeType(lib); });
}

FontRegistry::~FontRegistry() = default;

bool FontRegistry::RegisterFont(const uint8_t* data, size_t size) {
    if (!m_library || !data || size == 0 || size > static_cast<size_t>(LONG_MAX))
        return false;
    // The faces read this memory for as long as they live, so it is copied and shared rather than
    // borrowed from the caller.
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    FT_Face first = nullptr;
    // A face index of -1 only checks the file and reports how many faces it holds.
    if (FT_New_Memory_Face(m_library.get(), bytes->data(), static_cast<FT_Long>(bytes->size()), -1, &first) !=
        0)
        return false;
    // A negative count is treated as none, and a large one is cut to 64.
    long faceCount = std::clamp<long>(first->num_faces, 0, kMaxCollectionFaces);
    FT_Done_Face(first);

    bool any = false;
    // AddEntry is written before the || so that it runs for every face, even after one has
    // succeeded.
    for (long index = 0; index < faceCount; ++index)
        any = AddEntry(bytes, index) || any;
    return any;
}

bool FontRegistry::AddEntry(const std::shared_ptr<const std::vector<uint8_t>>& bytes, long faceIndex) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(m_library.get(), bytes->data(), static_cast<FT_Long>(bytes->size()), faceIndex,
                           &face) != 0)
        return false;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return false;
    }

    Entry entry;
    entry.bytes = bytes;
    entry.faceIndex = faceIndex;
    std::string windowsEnglishFamily;
    FT_UInt nameCount = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < nameCount; ++i) {
        FT_SfntName name{};
        if (FT_Get_Sfnt_Name(face, i, &name) != 0)
            continue;
        if (name.name_id == TT_NAME_ID_FONT_FAMILY) {
            std::string decoded = DecodeName(name);
            // The first Windows US English family name is preferred as the description's family.
            if (name.platform_id == TT_PLATFORM_MICROSOFT &&
                name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES && windowsEnglishFamily.empty())
                windowsEnglishFamily = decoded;
            AddUnique(entry.familyNames, std::move(decoded));
        } else if (name.name_id == TT_NAME_ID_TYPOGRAPHIC_FAMILY) {
            AddUnique(entry.otherFamilyNames, DecodeName(name));
        }
    }
    std::string freeTypeFamily = face->family_name ? Utf8ToWin1252(face->family_name) : std::string();
    AddUnique(entry.otherFamilyNames, freeTypeFamily);

    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Example: a weight class of 7 becomes 700. Without a usable OS/2 weight, the bold style flag
    // decides between 700 and 400.
    if (os2 && os2->version != 0xFFFF && os2->usWeightClass > 0)
        // Some old files give the weight in hundreds (1 to 9).
        entry.weight = os2->usWeightClass < 10 ? os2->usWeightClass * 100 : os2->usWeightClass;
    else
        entry.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? kBoldWeight : kRegularWeight;

    FontDescription& description = entry.description;
    // The family falls back from the US English Windows name to the first Windows name, then to
    // FreeType's family name; an entry with none of these is dropped below.
    description.family = !windowsEnglishFamily.empty() ? windowsEnglishFamily
                         : !entry.familyNames.empty()  ? entry.familyNames.front()
                                                       : freeTypeFamily;
    description.style = face->style_name ? Utf8ToWin1252(face->style_name) : std::string();
    // At 600 a semibold face already counts as bold, so a bold request gets no emboldening.
    description.bold = entry.weight >= kBoldThreshold;
    description.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // The face is closed here; CreateRegisteredFace opens it again from the same bytes.
    FT_Done_Face(face);

    if (description.family.empty())
        return false;
    m_entries.push_back(std::move(entry));
    return true;
}

std::vector<FontDescription> FontRegistry::RegisteredFonts() const {
    std::vector<FontDescription> fonts;
    for (const Entry& entry : m_entries)
        fonts.push_back(entry.description);
    return fonts;
}

std::unique_ptr<FontFace> FontRegistry::CreateFace(std::string_view family, int emPixels, bool bold,
                                                   bool italic) {
    if (!m_library || emPixels < 1 || emPixels > kMaxEmPixels)
        return nullptr;
    if (const Entry* entry = FindRegistered(family, bold, italic))
        return CreateRegisteredFace(*entry, emPixels, bold, italic);
    return CreateSystemFace(family, emPixels, bold, italic);
}

// The Windows family names decide first, so "X Condensed" and "X" stay apart as the game's files name
// them; only when none matches do the typographic family names count.
const FontRegistry::Entry* FontRegistry::FindRegistered(std::string_view family, bool bold,
                                                        bool italic) const {
    int wantedWeight = bold ? kBoldWeight : kRegularWeight;
    for (auto names : {&Entry::familyNames, &Entry::otherFamilyNames}) {
        const Entry* best = nullptr;
        int bestScore = INT_MAX;
        for (const Entry& entry : m_entries) {
            if (!ContainsNoCase(entry.*names, family))
                continue;
            // A wrong slant is worse than any wrong weight.
            int score =
                (entry.description.italic != italic ? 1000 : 0) + std::abs(entry.weight - wantedWeight);
            // Example for an upright bold request (700): Regular 400 scores 300, Semibold 600
            // scores 100 and Bold Italic scores 1000, so Semibold wins; on equal scores the entry
            // registered first is kept.
            if (score < bestScore) {
                best = &entry;
                bestScore = score;
            }
        }
        if (best)
            return best;
    }
    return nullptr;
}

std::unique_ptr<FontFace> FontRegistry::CreateRegisteredFace(const Entry& entry, int emPixels, bool bold,
                                                             bool italic) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(m_library.get(), entry.bytes->data(), static_cast<FT_Long>(entry.bytes->size()),
                           entry.faceIndex, &face) != 0)
        return nullptr;
    // Only what the entry lacks is synthesised: a bold request on an entry already counted bold,
    // or an italic request on an italic entry, changes nothing.
    FontSynthesis synthesis{bold && !entry.description.bold, italic && !entry.description.italic};
    // Registered faces are never marked as substitutes, and Create closes the face if it fails.
    return FontFaceTrueType::Create(m_library, face, entry.bytes, emPixels, synthesis,
                                    entry.description.family, false);
}

std::unique_ptr<FontFace> FontRegistry::CreateSystemFace(std::string_view family, int emPixels, bool bold,
                                                         bool italic) {
    ReleaseFontConfigAtExit();
    // fontconfig works in UTF-8, so the 1252 family is converted for the request and converted
    // back for the name that is reported.
    std::string familyUtf8 = Win1252ToUtf8(family);
    FontConfigPattern request{FcPatternCreate()};
    if (!request.pattern)
        return nullptr;
    FcPatternAddString(request.pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
    FcPatternAddInteger(request.pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request.pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(request.pattern, FC_SCALABLE, FcTrue);
    // Configuration substitutions, then defaults for anything left unset, must be applied before
    // matching.
    if (!FcConfigSubstitute(nullptr, request.pattern, FcMatchPattern))
        return nullptr;
    FcDefaultSubstitute(request.pattern);

    FcResult result = FcResultNoMatch;
    // FcFontMatch returns the closest font it has, which may belong to another family; the family
    // check below tells the two cases apart.
    FontConfigPattern match{FcFontMatch(nullptr, request.pattern, &result)};
    FcChar8* file = nullptr;
    if (!match.pattern || FcPatternGetString(match.pattern, FC_FILE, 0, &file) != FcResultMatch)
        return nullptr;
    int index = 0;
    FcPatternGetInteger(match.pattern, FC_INDEX, 0, &index);

    // A face lists every family name it has (in several languages); any of them equal to the request
    // means the family was found and nothing stood in for it.
    std::string matchedFamily;
    bool found = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match.pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        std::string_view nameUtf8(reinterpret_cast<const char*>(name));
        if (i == 0)
            matchedFamily = Utf8ToWin1252(nameUtf8);
        if (EqualNoCase(nameUtf8, familyUtf8)) {
            matchedFamily = Utf8ToWin1252(nameUtf8);
            found = true;
            break;
        }
    }

    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match.pattern, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match.pattern, FC_SLANT, 0, &slant);
    // A matched weight below demibold is emboldened for a bold request. Any slant other than
    // roman, oblique included, counts as already slanted.
    FontSynthesis synthesis{bold && weight < FC_WEIGHT_DEMIBOLD, italic && slant == FC_SLANT_ROMAN};

    FT_Face face = nullptr;
    // file points into the match pattern, which is still alive here and is freed only on return.
    if (FT_New_Face(m_library.get(), reinterpret_cast<const char*>(file), index, &face) != 0)
        return nullptr;
    // Null bytes means the face reads its own file. The face is marked as a substitute when no
    // family name of the match equalled the request.
    return FontFaceTrueType::Create(m_library, face, nullptr, emPixels, synthesis, matchedFamily, !found);
}

} // namespace sys
