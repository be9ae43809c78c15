#include "ScreenMode.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace {

// A screen this many pixels wide is this many millimetres wide at 96 dots an inch.
int Millimetres(int pixels) {
    return pixels * 254 / 960;
}

} // namespace

ScreenMode::~ScreenMode() {
    if (m_display)
        XCloseDisplay(m_display);
}

bool ScreenMode::Set(const std::string& displayName, int width, int height, std::string& error) {
    if (!m_display)
        m_display = XOpenDisplay(displayName.c_str());
    if (!m_display) {
        error = "cannot connect to the X server " + displayName;
        return false;
    }
    const Window root = DefaultRootWindow(m_display);
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResources(m_display, root), XRRFreeScreenResources);
    if (!resources || resources->noutput < 1) {
        error = "the X server names no output";
        return false;
    }
    RROutput output = resources->outputs[0];
    std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> outputInfo(
        XRRGetOutputInfo(m_display, resources.get(), output), XRRFreeOutputInfo);
    if (!outputInfo || !outputInfo->crtc) {
        error = "the X server's output shows on no CRTC";
        return false;
    }
    std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
        XRRGetCrtcInfo(m_display, resources.get(), outputInfo->crtc), XRRFreeCrtcInfo);
    std::string name = std::to_string(width) + "x" + std::to_string(height) + "-test";
    XRRModeInfo info{};
    info.width = static_cast<unsigned>(width);
    info.height = static_cast<unsigned>(height);
    info.hTotal = info.width;
    info.vTotal = info.height;
    info.dotClock = static_cast<unsigned long>(width) * static_cast<unsigned long>(height) * 60;
    info.name = name.data();
    info.nameLength = static_cast<unsigned>(name.size());
    const RRMode mode = XRRCreateMode(m_display, root, &info);
    XRRAddOutputMode(m_display, output, mode);
    // The CRTC takes the smaller mode first, so that the screen never is smaller than what it shows.
    const Status set = XRRSetCrtcConfig(m_display, resources.get(), outputInfo->crtc, CurrentTime, 0, 0, mode,
                                        crtc ? crtc->rotation : RR_Rotate_0, &output, 1);
    if (set != RRSetConfigSuccess) {
        error = "the X server refused the mode " + name;
        return false;
    }
    XRRSetScreenSize(m_display, root, width, height, Millimetres(width), Millimetres(height));
    XSync(m_display, False);
    return true;
}
