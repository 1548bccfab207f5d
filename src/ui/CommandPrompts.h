#pragma once

#include <QString>

// The status-bar prompt and the tooltip of a command (the string table).
struct CommandPrompt {
    QString status;
    QString tooltip; // empty: the command has no tooltip of its own
};

// Empty texts for an id without a prompt.
CommandPrompt GetCommandPrompt(int id);

// The text of the message pane while nothing else is shown.
QString GetIdlePrompt();
