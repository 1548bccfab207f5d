#pragma once

#include <QPointer>
#include <QWidget>

class CAsker;
class CCommandRouter;
class CEnvironment;
class CZAVDoc;

// What a window of the document is given when it is made, instead of reaching
// for a global: the document, the command router, the environment (font,
// colours, keys) and the asker for message boxes. The application owns it
// and it outlives every window; UI thread only.
struct CWindowContext {
    CZAVDoc& doc;
    CCommandRouter& router;
    CEnvironment& env;
    CAsker& asker;
    // The main window: parent of the document's windows, and the window
    // activated past either end of the window walk. Set once it is made.
    QPointer<QWidget> mainWindow;
};
