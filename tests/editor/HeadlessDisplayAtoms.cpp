// A bare X server (Xvfb without a window manager) lacks the window-manager atoms that JUCE's
// windows look up without creating them, and a window put on such a desktop fails with BadAtom.
// Before anything else runs, this creates them on the test's display and keeps the connection
// open (a server without clients would reset and forget them). Only the tests that put an
// editor on the desktop need it; without a display it does nothing.
#include <dlfcn.h>

#include <cstdlib>

namespace
{
const char* const windowManagerAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
    "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE",
    "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_MOTIF_WM_HINTS", "_WIN_HINTS",
    "KWM_WIN_DECORATION", "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
};

bool createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return false;

    auto* display = openDisplay (nullptr);
    if (display == nullptr)
        return false;

    for (const auto* name : windowManagerAtoms)
        internAtom (display, name, 0);
    return true;
}

[[maybe_unused]] const bool atomsCreated = createWindowManagerAtoms();
} // namespace
