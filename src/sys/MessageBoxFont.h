#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace sys {

// The font SDL's message box draws its text with on an X server, measured through Xlib, and the width of the
// server's screen. SDL takes a core font set by a pattern in the user's locale; so does this, on a connection
// of its own. While it lives the process's locale is the user's, as SDL sets it around its box.
class MessageBoxFont {
public:
    MessageBoxFont();
    ~MessageBoxFont();
    MessageBoxFont(const MessageBoxFont&) = delete;
    MessageBoxFont& operator=(const MessageBoxFont&) = delete;

    // False without an X server or without the font: nothing is measured then.
    bool Measures() const;
    // Pixels, as the box lays out a line of UTF-8 text; 0 when nothing is measured.
    int Width(std::string_view text) const;
    int ScreenWidth() const;
    int ScreenHeight() const;
    // Pixels from the top of a line to the top of the next, as the box sets them, less its 2 pixels between
    // lines.
    int LineHeight() const;
    // A font of the set has a glyph for the character, in a character set the locale sends it to. Xlib draws
    // what none has as bytes of another set, so that "\u00FF\u00FD" would stand for U+FFFD.
    bool Draws(char32_t character) const;

private:
    struct Server;
    std::unique_ptr<Server> m_server;
    std::string m_savedLocale;
};

// The UTF-8 text of a message box as the box can show it: each character its font lacks becomes '?', and the
// lines are broken so that the box is narrow enough to read and well inside the screen, and no more of them
// than leave the box inside the screen's height: long paths are shortened in their middle to make room (see
// WrapTextInLines). Measured in the box's font; counted in characters when that cannot be measured.
std::string TextForMessageBox(std::string_view text);

} // namespace sys
