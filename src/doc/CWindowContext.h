#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class CAsker;
class CCommandRouter;
class CEnvironment;
class CNoteViewOwner;
class CScoreView;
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
    // Makes and shows the score view of an event list window (which may not
    // include the score view's folder); the caller owns the result. Filled
    // by the application; empty: no score view can be opened.
    std::function<CScoreView*(CNoteViewOwner&)> makeNoteView;
};
