#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

class QLineEdit;

// Makes a line edit the hex entry control: only hex digits stay (typed or
// pasted; anything else is dropped), upper case, with a dot after every
// complete byte; Backspace behind a dot takes the digit before it. Owned by
// the edit.
class CHexEntry : public QObject {
    Q_OBJECT
public:
    static CHexEntry* Attach(QLineEdit* edit);

    static void SetBytes(QLineEdit* edit, const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> GetBytes(const QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CHexEntry(QLineEdit* edit);
    void Normalize();

    QLineEdit* m_edit;
};
