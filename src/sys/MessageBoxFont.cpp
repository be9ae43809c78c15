#include "sys/MessageBoxFont.h"

#include "sys/TextWrap.h"
#include "sys/Win1252.h"
#include "sys/Xlib.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <vector>

namespace sys {
namespace {

// What SDL's X11 message box asks for (12 points, any family): its text is measured in the same set.
constexpr char kBoxFontPattern[] = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";
// A line of a box is at most this wide: about 70 characters of a 12-point font, a measure that reads well,
// and a box that fits a 1024-pixel screen with room on both sides.
constexpr int kLineWidthPixels = 600;
// What a screen narrower than that keeps free beside a line: the box's own margins and some room.
constexpr int kScreenMarginPixels = 200;
// Without a font to measure, lines of characters: 70 characters of the game's sentences and paths measured
// 555 to 600 pixels in a 12-point font of that pattern.
constexpr int kLineCharacters = 70;
// What SDL's X11 box is high besides its lines, each of which takes the font's line height and 2 pixels: two
// such lines' room around the text, and a button twice the line height with as much room below it.
constexpr int kBoxRoomInLines = 2;
constexpr int kBoxRoomInLineHeights = 4;
// What the screen keeps free beside the box: the window manager's title bar and frame, and a panel.
constexpr int kScreenRoomPixels = 100;
// Without a font to measure, as many lines as a box of a 12-point font holds on a screen 768 pixels high.
constexpr int kLinesUnmeasured = 20;
// Text is measured in pieces of at most this many bytes, each well under the 65,535 pixels an X rectangle
// holds.
constexpr size_t kMeasuredPieceBytes = 256;
// U+2026, where the box's font draws it; three dots where it does not.
constexpr char kEllipsis[] = "\xE2\x80\xA6";
constexpr char32_t kEllipsisCharacter = 0x2026;

// The conversion from a code point to the character set a font of the set is indexed in (the last two fields
// of its name); none for a set of more than two bytes or one the C library does not know.
iconv_t ConversionTo(const std::string& fontName) {
    size_t dash = std::string::npos;
    for (int fields = 0; fields < 2; ++fields) {
        dash = fontName.rfind('-', dash == std::string::npos ? dash : dash - 1);
        if (dash == std::string::npos || dash == 0)
            return iconv_t(-1);
    }
    std::string charset = fontName.substr(dash + 1);
    std::transform(charset.begin(), charset.end(), charset.begin(),
                   [](char c) { return char(std::tolower(c)); });
    if (charset == "iso10646-1")
        return iconv_open("UCS-2BE", "UTF-32LE");
    if (charset.rfind("iso8859-", 0) == 0)
        return iconv_open(("ISO-8859-" + charset.substr(8)).c_str(), "UTF-32LE");
    if (charset == "koi8-r")
        return iconv_open("KOI8-R", "UTF-32LE");
    return iconv_t(-1);
}

// The glyph exists: its index lies in the font's range, and its metrics are not all zero.
bool HasGlyph(const XFontStruct& font, unsigned row, unsigned column) {
    if (row < font.min_byte1 || row > font.max_byte1 || column < font.min_char_or_byte2 ||
        column > font.max_char_or_byte2)
        return false;
    if (!font.per_char)
        return true;
    const unsigned columns = font.max_char_or_byte2 - font.min_char_or_byte2 + 1;
    const XCharStruct& glyph =
        font.per_char[(row - font.min_byte1) * columns + (column - font.min_char_or_byte2)];
    return glyph.width != 0 || glyph.ascent != 0 || glyph.descent != 0 || glyph.lbearing != 0 ||
           glyph.rbearing != 0;
}

// How many lines of text a box may hold on a screen so high, for a font of that line height (both in
// pixels), so that the box with its OK button and the window manager's frame lies inside the screen.
int LinesThatFit(int screenHeight, int lineHeight) {
    const int linePitch = lineHeight + 2;
    return (screenHeight - kScreenRoomPixels - kBoxRoomInLineHeights * lineHeight) / linePitch -
           kBoxRoomInLines;
}

} // namespace

struct MessageBoxFont::Server {
    struct IndexedFont {
        iconv_t conversion;
        XFontStruct* font;
    };

    Xlib xlib;
    Display* display = nullptr;
    XFontSet fontSet = nullptr;
    std::vector<IndexedFont> fonts;
    // Outside a UTF-8 locale only ASCII counts as drawn: in the C locale Xlib draws nothing for the rest, and
    // what other locales' sets hold is not worked out here.
    bool asciiOnly = false;
    int screenWidth = 0;
    int screenHeight = 0;
    int lineHeight = 0;
    decltype(&XCloseDisplay) closeDisplay = xlib.Find<decltype(&XCloseDisplay)>("XCloseDisplay");
    decltype(&XFreeFontSet) freeFontSet = xlib.Find<decltype(&XFreeFontSet)>("XFreeFontSet");
    decltype(&XFreeFont) freeFont = xlib.Find<decltype(&XFreeFont)>("XFreeFont");
    decltype(&Xutf8TextExtents) textExtents = xlib.Find<decltype(&Xutf8TextExtents)>("Xutf8TextExtents");

    Server() {
        auto openDisplay = xlib.Find<decltype(&XOpenDisplay)>("XOpenDisplay");
        auto createFontSet = xlib.Find<decltype(&XCreateFontSet)>("XCreateFontSet");
        auto freeStringList = xlib.Find<decltype(&XFreeStringList)>("XFreeStringList");
        auto fontsOfFontSet = xlib.Find<decltype(&XFontsOfFontSet)>("XFontsOfFontSet");
        auto loadQueryFont = xlib.Find<decltype(&XLoadQueryFont)>("XLoadQueryFont");
        auto defaultScreen = xlib.Find<decltype(&XDefaultScreen)>("XDefaultScreen");
        auto displayWidth = xlib.Find<decltype(&XDisplayWidth)>("XDisplayWidth");
        auto displayHeight = xlib.Find<decltype(&XDisplayHeight)>("XDisplayHeight");
        auto extentsOfFontSet = xlib.Find<decltype(&XExtentsOfFontSet)>("XExtentsOfFontSet");
        if (!openDisplay || !createFontSet || !freeStringList || !fontsOfFontSet || !loadQueryFont ||
            !defaultScreen || !displayWidth || !displayHeight || !extentsOfFontSet || !closeDisplay ||
            !freeFontSet || !freeFont || !textExtents)
            return;
        display = openDisplay(nullptr);
        if (!display)
            return;
        screenWidth = displayWidth(display, defaultScreen(display));
        screenHeight = displayHeight(display, defaultScreen(display));
        char** missing = nullptr;
        int missingCount = 0;
        char* drawnForMissing = nullptr;
        fontSet = createFontSet(display, kBoxFontPattern, &missing, &missingCount, &drawnForMissing);
        if (missing)
            freeStringList(missing);
        if (!fontSet)
            return;
        // The tallest font of the set: a line that draws a character of it is as high.
        if (const XFontSetExtents* extents = extentsOfFontSet(fontSet))
            lineHeight = extents->max_logical_extent.height;
        asciiOnly = std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0;
        // The set's own structures need not hold the glyphs' metrics: each font is asked for them.
        XFontStruct** structures = nullptr;
        char** names = nullptr;
        const int count = fontsOfFontSet(fontSet, &structures, &names);
        for (int i = 0; i < count; ++i) {
            const iconv_t conversion = ConversionTo(names[i]);
            if (conversion == iconv_t(-1))
                continue;
            XFontStruct* font = loadQueryFont(display, names[i]);
            if (font)
                fonts.push_back({conversion, font});
            else
                iconv_close(conversion);
        }
    }
    ~Server() {
        for (const IndexedFont& indexed : fonts) {
            iconv_close(indexed.conversion);
            freeFont(display, indexed.font);
        }
        if (fontSet)
            freeFontSet(display, fontSet);
        if (display)
            closeDisplay(display);
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool Draws(char32_t character) const {
        if (character < 0x80 || asciiOnly)
            return character >= 0x20 && character < 0x7F;
        for (const IndexedFont& indexed : fonts) {
            char in[4] = {char(character & 0xFF), char((character >> 8) & 0xFF),
                          char((character >> 16) & 0xFF), char(character >> 24)}; // UTF-32LE
            unsigned char out[2] = {};
            char* from = in;
            char* to = reinterpret_cast<char*>(out);
            size_t fromLeft = sizeof in, toLeft = sizeof out;
            iconv(indexed.conversion, nullptr, nullptr, nullptr, nullptr);
            if (iconv(indexed.conversion, &from, &fromLeft, &to, &toLeft) == size_t(-1))
                continue;
            const bool twoBytes = toLeft == 0;
            if (HasGlyph(*indexed.font, twoBytes ? out[0] : 0, twoBytes ? out[1] : out[0]))
                return true;
        }
        return false;
    }
};

MessageBoxFont::MessageBoxFont() {
    const char* locale = std::setlocale(LC_ALL, nullptr);
    m_savedLocale = locale ? locale : "C";
    std::setlocale(LC_ALL, "");
    m_server = std::make_unique<Server>();
}

MessageBoxFont::~MessageBoxFont() {
    m_server.reset();
    std::setlocale(LC_ALL, m_savedLocale.c_str());
}

bool MessageBoxFont::Measures() const {
    return m_server->fontSet != nullptr;
}

// An XRectangle's width is 16 bits: a text of thousands of characters, which a long path makes, would wrap
// around to a small width and pass for one that fits. Core fonts do not kern, so a text is as wide as its
// pieces; each piece ends between two characters.
int MessageBoxFont::Width(std::string_view text) const {
    if (!Measures())
        return 0;
    int width = 0;
    while (!text.empty()) {
        size_t piece = std::min(text.size(), kMeasuredPieceBytes);
        while (piece < text.size() && (static_cast<unsigned char>(text[piece]) & 0xC0) == 0x80)
            --piece;
        XRectangle ink{}, logical{};
        m_server->textExtents(m_server->fontSet, text.data(), static_cast<int>(piece), &ink, &logical);
        width += logical.width;
        text.remove_prefix(piece);
    }
    return width;
}

int MessageBoxFont::ScreenWidth() const {
    return m_server->screenWidth;
}

int MessageBoxFont::ScreenHeight() const {
    return m_server->screenHeight;
}

int MessageBoxFont::LineHeight() const {
    return m_server->lineHeight;
}

bool MessageBoxFont::Draws(char32_t character) const {
    return m_server->Draws(character);
}

std::string TextForMessageBox(std::string_view text) {
    const MessageBoxFont font;
    if (!font.Measures())
        return WrapTextInLines(text, kLineCharacters, kLinesUnmeasured, CountCharacters, "...");
    const std::string shown = ReplaceCharacters(
        text, [&font](char32_t character) { return character == '\n' || font.Draws(character); });
    const int width = std::min(kLineWidthPixels, font.ScreenWidth() - kScreenMarginPixels);
    const int lines = LinesThatFit(font.ScreenHeight(), font.LineHeight());
    return WrapTextInLines(
        shown, width, lines, [&font](std::string_view line) { return font.Width(line); },
        font.Draws(kEllipsisCharacter) ? kEllipsis : "...");
}

} // namespace sys
