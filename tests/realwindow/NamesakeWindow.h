#pragma once
#include <string>

struct _XDisplay;

// A top-level window of another program (the test's own connection), named as the game's message box is and
// left unmapped: a window whose map requests a manager dropped, or one that the player has minimised where no
// manager frames windows. Nothing the game does may map it.
class NamesakeWindow {
public:
    NamesakeWindow() = default;
    ~NamesakeWindow();
    NamesakeWindow(const NamesakeWindow&) = delete;
    NamesakeWindow& operator=(const NamesakeWindow&) = delete;

    // Makes it on the X display of that name, titled in both of the properties that hold a title. False with
    // a reason.
    bool Create(const std::string& displayName, const std::string& title, std::string& error);
    void AskToMap();
    bool Mapped();

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
};
