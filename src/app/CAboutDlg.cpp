#include "app/CAboutDlg.h"

#include "ui/AppIcons.h"
#include "ui/QTr.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The box's 9-point "ＭＳ Ｐゴシック", or a Japanese font that is installed.
QFont BoxFont() {
    // Takes the first of the listed families that is installed, trying them in order.
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"ＭＳ Ｐゴシック", "MS PGothic", "Noto Sans CJK JP"}) {
        const QString family = QString::fromUtf8(name);
        if (families.contains(family))
            return QFont(family, 9);
    }
    // With none installed, the default font is kept and only its size is set to 9 points.
    QFont font;
    font.setPointSize(9);
    return font;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), m_build(new QLabel(this)) {
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QTr("CAboutDlg", "ﾊﾞｰｼﾞｮﾝ情報(ZAV)"));
    setFont(BoxFont());
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcons::GetAppIcon().pixmap(32, 32));
    auto* version = new QLabel(QStringLiteral("ZAV Version 1.0"), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    m_build->setObjectName(QStringLiteral("buildLabel"));
    auto* copyright = new QLabel(QStringLiteral("Copyright (C) 2007 ZAV"), this);
    copyright->setObjectName(QStringLiteral("copyrightLabel"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(version, 0, 1);
    layout->addWidget(m_build, 1, 1);
    layout->addWidget(copyright, 2, 1);
    layout->addWidget(buttons, 0, 2, 3, 1, Qt::AlignTop);
    layout->setHorizontalSpacing(16);
    // A fixed size constraint makes the box exactly its layout's size hint, so it cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDlg::showEvent(QShowEvent* event) {
    // Filled on every show, before the base class handles the event.
    m_build->setText(QStringLiteral("Built: %1 %2")
                         .arg(QStringLiteral("Nov 10 2007"), QStringLiteral("01:49:01")));
    QDialog::showEvent(event);
}
