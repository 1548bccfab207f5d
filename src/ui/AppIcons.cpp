/*
 * Maps command ids to icons, asking the desktop theme first and falling back to a bundled SVG
 * named in the same table. Commands missing from the table get a null icon.
 */
#include "ui/AppIcons.h"

#include "ui/CommandIds.h"

namespace AppIcons {

namespace {

struct IconDef {
    int id;
    const char* theme;
    const char* file;
};

// Each row gives a command id, a theme icon name and the base name of the bundled file.
const IconDef kIcons[] = {
    {ID_FILE_NEW, "document-new", "new"},
    {ID_FILE_OPEN, "document-open", "open"},
    {ID_FILE_SAVE, "document-save", "save"},
    {ID_EDIT_CUT, "edit-cut", "cut"},
    {ID_EDIT_COPY, "edit-copy", "copy"},
    {ID_EDIT_PASTE, "edit-paste", "paste"},
    {ID_FILE_PRINT, "document-print", "print"},
    {ID_APP_ABOUT, "help-about", "about"},
    {ID_MIDI_PLAY, "media-playback-start", "play"},
    {ID_MIDI_STOP, "media-playback-stop", "stop"},
    {ID_MIDI_RESET, "media-skip-backward", "reset"},
    {ID_MIDI_RECORD, "media-record", "record"},
    {ID_MIDI_REALTIME_RECORD, "zav-realtime-record", "realtime"},
    {ID_MIDI_METRONOME, "zav-metronome", "metronome"},
};

} // namespace

QIcon GetAppIcon() {
    return QIcon(QStringLiteral(":/icons/zav.svg"));
}

QIcon GetCommandIcon(int id) {
    // Linear search; the first row with the id wins.
    for (const IconDef& def : kIcons)
        if (def.id == id)
            return QIcon::fromTheme(
                QString::fromLatin1(def.theme),
                QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(def.file))));
    return {};
}

} // namespace AppIcons
