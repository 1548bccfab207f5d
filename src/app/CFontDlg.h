#pragma once

#include <QDialog>
#include <QFont>
#include <QStringList>

class QLabel;
class QListWidget;

// The font command's dialog. It offers only fonts whose half-width characters
// all have one advance (the sheet lays text out in such cells), including the
// Japanese "dual-width" fixed fonts, whose full-width characters take two
// cells; Qt's own font dialog counts those as proportional and hides them.
// Sizes are in pixels, as the environment record keeps them.
class CFontDlg : public QDialog {
    Q_OBJECT
public:
    CFontDlg(QWidget* parent, const QFont& font, const QString& styleName);

    QFont GetSelectedFont() const;
    QString GetSelectedStyle() const;

    // The families offered: fixed pitch for half-width characters.
    static QStringList FixedPitchFamilies();
    static bool IsHalfWidthFixed(const QString& family);

private:
    void FillStyles();
    void UpdateSample();

    QListWidget* m_families;
    QListWidget* m_styles;
    QListWidget* m_sizes;
    QLabel* m_sample;
};
