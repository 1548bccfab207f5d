#pragma once

// Numeric command identifiers. Menus, toolbars, context menus, key tables and
// status-bar panes all name their command by one of these; the command router
// (CCommandRouter) finds the handler. The framework's identifiers keep their
// traditional values and names.
enum CommandId : int {
    // Application and file.
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT = 57607,
    ID_FILE_MRU_FILE1 = 57616, // the recent files are ID_FILE_MRU_FILE1 + 0..3
    ID_FILE_MRU_FILE4 = 57619,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,

    // Edit.
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_EDIT_MIX = 32807,
    ID_EDIT_DELETE = 32808,

    // Track.
    ID_TRACK_ADD = 32796,
    ID_TRACK_PROPERTY = 32797,
    ID_TRACK_DELETE = 32798,
    ID_TRACK_EDIT = 32799,
    ID_TRACK_PIANO_ROLL = 32826, // opens the track's piano roll

    // Playing.
    ID_MIDI_STOP = 32800,
    ID_MIDI_PLAY = 32801,
    ID_MIDI_RECORD = 32802,
    ID_MIDI_RESET = 32803,
    ID_MIDI_REALTIME_RECORD = 32840,
    ID_MIDI_METRONOME = 32841,
    ID_MIDI_RECORD_SETTINGS = 32842,

    // Settings.
    ID_SET_FONT = 32794,
    ID_SET_MIDI_IF = 32795,
    ID_LOG_OUTPUT = 32806,
    ID_SET_KEY_CUSTOMIZE = 32809,
    ID_SET_COLOR = 32824,
    ID_SET_SYNTH = 32825,
    ID_SET_AUTOSAVE = 32827,
    ID_SET_TEXT_ENCODING = 32834,
    // 表示 → Language / 言語: 自動, 日本語, English (in this order).
    ID_VIEW_LANGUAGE_AUTO = 32835,
    ID_VIEW_LANGUAGE_JAPANESE = 32836,
    ID_VIEW_LANGUAGE_ENGLISH = 32837,

    // Song.
    ID_SMF_PROPERTY = 32810,

    // Windows and bars.
    ID_NEXT_WINDOW = 32811,
    ID_PREV_WINDOW = 32812,
    ID_WINDOW_CLOSE = 32792, // a list window's "Close" (Break)
    ID_RECT_EDIT = 32805,
    ID_VIEW_MIDI_BAR = 132,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,

    // Bulk edit tools (each toggles its modeless dialog).
    ID_TOOL_VOLUME = 32813,
    ID_TOOL_SCALE = 32814,
    ID_TOOL_CTRL = 32815,
    ID_TOOL_CTRL_INSERT = 32816,
    ID_TOOL_DURATION = 32817,
    ID_TOOL_EXPAND = 32818,
    ID_TOOL_BEND_INSERT = 32819,
    ID_TOOL_GLISSANDO = 32821,
    ID_MEASURE_INSERT = 32822,
    ID_MEASURE_DELETE = 32823,
    ID_TOOL_QUANTIZE = 32843,

    // Status-bar indicator panes.
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_SCRL = 59139,
    ID_INDICATOR_OVR = 59140,
    ID_INDICATOR_KANA = 59142,
};
