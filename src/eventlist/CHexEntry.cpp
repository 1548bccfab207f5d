/*
 * Gives a QLineEdit hex entry behaviour. An event filter takes over Backspace when nothing is
 * selected, and each user edit triggers Normalize. Both pass the edit's text and caret to the
 * HexEntry rules, then write back the text and caret those rules return.
 */
#include "eventlist/CHexEntry.h"

#include "text/HexEntry.h"

#include <QKeyEvent>
#include <QLineEdit>

// The edit is the QObject parent, so this object is deleted with the edit.
CHexEntry::CHexEntry(QLineEdit* edit) : QObject(edit), m_edit(edit) {
    edit->installEventFilter(this);
    // textEdited is emitted only for the user's edits, not for setText, so Normalize's own setText
    // does not call Normalize again.
    connect(edit, &QLineEdit::textEdited, this, &CHexEntry::Normalize);
}

CHexEntry* CHexEntry::Attach(QLineEdit* edit) {
    return new CHexEntry(edit);
}

void CHexEntry::SetBytes(QLineEdit* edit, const std::vector<uint8_t>& bytes) {
    edit->setText(QString::fromStdString(HexEntry::Format(bytes)));
}

std::vector<uint8_t> CHexEntry::GetBytes(const QLineEdit* edit) {
    return HexEntry::Parse(edit->text().toStdString());
}

void CHexEntry::Normalize() {
    // Anything but ASCII is no hex digit; it becomes a placeholder that the
    // rules drop, so the caret position stays counted in characters.
    const QString text = m_edit->text();
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text)
        ascii.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
    const HexEntry::State s =
        HexEntry::Normalize(ascii, static_cast<std::size_t>(m_edit->cursorPosition()));
    const QString normalized = QString::fromStdString(s.text);
    // Setting the text moves the caret, so the caret is set afterwards in either case.
    if (normalized != text)
        m_edit->setText(normalized);
    m_edit->setCursorPosition(static_cast<int>(s.caret));
}

bool CHexEntry::eventFilter(QObject* watched, QEvent* event) {
    // Only Backspace with no selected text is taken over. With a selection, the edit's own
    // Backspace removes it.
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace && !m_edit->hasSelectedText()) {
        const HexEntry::State s = HexEntry::Erase(
            {m_edit->text().toStdString(), static_cast<std::size_t>(m_edit->cursorPosition())});
        m_edit->setText(QString::fromStdString(s.text));
        m_edit->setCursorPosition(static_cast<int>(s.caret));
        // Returning true consumes the key, so the edit does not also delete a character.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
