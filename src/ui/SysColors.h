#pragma once

#include <QColor>
#include <QPalette>

// The system colour roles that the windows paint with, mapped onto the Qt
// palette, so that every window follows the desktop's colour scheme the same
// way.
enum class SysColor {
    ButtonFace,      // 3-D face, cell fills
    ButtonText,      // label and value texts
    ButtonHighlight, // outer light edge
    Light3D,         // inner light edge
    ButtonShadow,    // inner dark edge
    DarkShadow3D,    // outer dark edge
    Window,          // text and grid backgrounds
    WindowText,
    GrayText,
    Highlight,
    HighlightText,
    ActiveCaption,
    GradientActiveCaption,
    InactiveCaption,
    ScrollBar,
};

// The colour of a role in `palette` (the application's palette by default).
QColor GetSysColor(SysColor role);
QColor GetSysColor(SysColor role, const QPalette& palette);
