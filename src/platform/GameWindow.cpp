/*
 * Holds the window and frame-loop state shared across layers, and shows message boxes.
 * SetStartUpWindow gives boxes an owner before the game window exists and clears the quit flag.
 * DestroyMainWindow closes the window and raises that flag, which the loop reads through
 * MainWindowDestroyed. EndGameOnFailure also records status 1 for GameExitStatus.
 */
#include "platform/GameWindow.h"

#include "core/AppGlobals.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "sys/Clock.h"
#include "sys/Win1252.h"
#include "sys/Window.h"

#include <cstdio>
#include <cstring>

sys::Window* g_hWnd = nullptr;
uint8_t g_bRunning = 1;
uint8_t g_bActive = 0;
int g_nDesktopWidth = 0;
int g_nDesktopHeight = 0;
uint8_t g_bMouseOutside = 0;

namespace {

// The interface-style tables end at the first line of 4 characters or fewer.
constexpr char kInterfaceTable[] = "text\\interface.txt";

sys::Window* s_window = nullptr;
bool s_quitPosted = false;
int s_exitStatus = 0;

} // namespace

void SetStartUpWindow(sys::Window* window) {
    s_window = window;
    s_quitPosted = false;
    // The exit status is reset only for a real window, so clearing the start-up window after a
    // failure keeps status 1.
    if (window)
        s_exitStatus = 0;
}

bool MainWindowDestroyed() {
    return s_quitPosted;
}

int GameExitStatus() {
    return s_exitStatus;
}

uint32_t GetMilliseconds() {
    return sys::Milliseconds();
}

void DestroyMainWindow() {
    // With no window nothing changes, the quit flag included.
    if (!g_hWnd)
        return;
    g_hWnd->Close();
    g_hWnd = nullptr;
    s_quitPosted = true;
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
    const std::string shownCaption = sys::ValidUtf8(caption);
    const std::string shownText = sys::ValidUtf8(text);
    // The game window is preferred; the start-up window serves before it opens.
    sys::Window* owner = g_hWnd ? g_hWnd : s_window;
    if (owner)
        owner->ShowMessageBox(shownCaption, shownText);
    else
        std::fprintf(stderr, "%s: %s\n", shownCaption.c_str(), shownText.c_str());
}

bool LookUpMessage(const char* captionKey, const char* textKey, std::string& caption, std::string& text) {
    return VisitTableRows(kInterfaceTable, [&](const char* row) {
        char key[1024];
        char second[1024];
        char third[1024];
        SplitFields(row, "\t\n", key, second, third);
        // The text key is tested first, so a row matching both keys fills the text. A later
        // matching row overwrites an earlier one.
        std::string* target = EqualNoCase(key, textKey)      ? &text
                              : EqualNoCase(key, captionKey) ? &caption
                                                             : nullptr;
        if (target) {
            char value[1024];
            // The value is the third field when it has more than one character, else the second.
            UnquoteField(value, sizeof value, std::strlen(third) > 1 ? third : second);
            *target = value;
        }
        return true;
    });
}

void ErrorMessageBox(const char* captionKey, const char* textKey) {
    // A key the table lacks shows an empty line rather than whatever a buffer held.
    std::string caption;
    std::string text;
    if (!LookUpMessage(captionKey, textKey, caption, text)) {
        ShowMessageBox("Error", "Invalid error message");
        return;
    }
    ShowMessageBox(sys::Win1252ToUtf8(caption), sys::Win1252ToUtf8(text));
}

void PlayerMessageBox(const std::string& text) {
    std::string caption;
    std::string unused;
    // Uses the caption of the error1 row, otherwise the game title, otherwise "Error".
    if (!LookUpMessage("error1", "", caption, unused) || caption.empty())
        caption = g_szGameTitle[0] ? g_szGameTitle : "Error";
    ShowMessageBox(sys::Win1252ToUtf8(caption), text);
}

void EndGameOnFailure() {
    // The status is set before the window is destroyed, so it is already 1 when the loop ends.
    s_exitStatus = 1;
    g_bRunning = 0;
    DestroyMainWindow();
}
