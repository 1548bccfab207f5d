/*
 * Maps a status-bar indicator id to an X11 indicator name and asks the X keyboard extension for
 * that indicator's state, using the display Qt's xcb platform opened. An unknown id, a build
 * without xcb, a non-X11 session, a name the server has not interned or a failed query gives no
 * answer instead of false.
 */
#include "ui/CKeyboardState.h"

#include "ui/CommandIds.h"

#include <QGuiApplication>

#if __has_include(<QtGui/qguiapplication_platform.h>)
#include <QtGui/qguiapplication_platform.h>
#endif

// X11 headers last: their macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

std::optional<bool> CKeyboardState::IsLockOn(int indicatorId) {
    const char* name = nullptr;
    switch (indicatorId) {
    case ID_INDICATOR_CAPS:
        name = "Caps Lock";
        break;
    case ID_INDICATOR_NUM:
        name = "Num Lock";
        break;
    case ID_INDICATOR_SCRL:
        name = "Scroll Lock";
        break;
    default:
        return std::nullopt;
    }
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // Passing True means a missing atom is not created, so 0 means the server knows no such
    // indicator.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0)
        return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != False;
#else
    (void)name;
    return std::nullopt;
#endif
}
