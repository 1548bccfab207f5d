#pragma once

#include <QColor>

// How the piano roll colours a note by its velocity: from a pale tint of the
// note colour (velocity 1) to the full colour (127) over `background`. Shared
// by the roll and the colour dialog's preview.
namespace RollColors {

inline QColor NoteFill(const QColor& note, const QColor& background, int velocity) {
    const double t = 0.25 + 0.75 * (velocity < 1 ? 0 : velocity > 127 ? 1 : velocity / 127.0);
    const auto mix = [t](int a, int b) { return static_cast<int>(b + (a - b) * t + 0.5); };
    return QColor(mix(note.red(), background.red()), mix(note.green(), background.green()),
                  mix(note.blue(), background.blue()));
}

// The outline of a note bar: the fill darkened, so that touching notes part.
inline QColor NoteEdge(const QColor& fill) {
    return fill.darker(160);
}

} // namespace RollColors
