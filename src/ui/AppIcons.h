#pragma once

#include <QIcon>

// The program's icons: the desktop theme's icon where it has one for a
// command, else our own (res/icons, drawn for 16 × 15 and scalable).
namespace AppIcons {

QIcon GetAppIcon();
// A null icon for a command without one.
QIcon GetCommandIcon(int id);

} // namespace AppIcons
