#include "gui/main/DisplayMode.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

int sizeIndex(XRRScreenConfiguration* config, int width, int height) {
    int count = 0;
    const XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    for (int i = 0; i < count; ++i) {
        if (sizes[i].width == width && sizes[i].height == height)
            return i;
    }
    return -1;
}

}  // namespace

bool ChangeDisplayMode(int width, int height, int /*bitsPerPixel*/) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XRRScreenConfiguration* config = XRRGetScreenInfo(display, root);
    if (!config)
        return false;
    const int index = sizeIndex(config, width, height);
    Rotation rotation = 0;
    XRRConfigCurrentConfiguration(config, &rotation);
    const bool changed =
        index >= 0 && XRRSetScreenConfig(display, config, root, index, rotation, CurrentTime) == Success;
    XRRFreeScreenConfigInfo(config);
    return changed;
}
