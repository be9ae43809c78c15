#pragma once
#include <string>

struct _XDisplay;

// The screen's mode changed through RandR, as a desktop's display settings change it: a mode of that size is
// made for the server's one output and set, and the screen takes its size. The server drops a mode its client
// made when that client goes, and goes back to the mode it had: the change holds while this lives.
class ScreenMode {
public:
    ScreenMode() = default;
    ~ScreenMode();
    ScreenMode(const ScreenMode&) = delete;
    ScreenMode& operator=(const ScreenMode&) = delete;

    // Sets a mode no larger than the screen the server started with, on the X display of that name. False
    // with a reason.
    bool Set(const std::string& displayName, int width, int height, std::string& error);

private:
    _XDisplay* m_display = nullptr;
};
