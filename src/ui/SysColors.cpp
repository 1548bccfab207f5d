/*
 * Maps each system colour role to an entry of a QPalette. Most roles use an entry as it stands,
 * and the two caption gradients are blends of the highlight toward the base colour. The
 * one-argument form reads the application palette on each call, so it follows palette changes.
 */
#include "ui/SysColors.h"

#include <QApplication>

namespace {

QColor Lighter(const QColor& c, const QColor& toward, double amount) {
    return QColor::fromRgbF(c.redF() + (toward.redF() - c.redF()) * amount,
                            c.greenF() + (toward.greenF() - c.greenF()) * amount,
                            c.blueF() + (toward.blueF() - c.blueF()) * amount);
}

} // namespace

QColor GetSysColor(SysColor role) {
    return GetSysColor(role, QApplication::palette());
}

QColor GetSysColor(SysColor role, const QPalette& p) {
    switch (role) {
    case SysColor::ButtonFace:
        return p.color(QPalette::Button);
    case SysColor::ButtonText:
        return p.color(QPalette::ButtonText);
    case SysColor::ButtonHighlight:
        return p.color(QPalette::Light);
    case SysColor::Light3D:
        return p.color(QPalette::Midlight);
    case SysColor::ButtonShadow:
        return p.color(QPalette::Dark);
    case SysColor::DarkShadow3D:
        return p.color(QPalette::Shadow);
    case SysColor::Window:
        return p.color(QPalette::Base);
    case SysColor::WindowText:
        return p.color(QPalette::Text);
    case SysColor::GrayText:
        // The disabled text colour stands in for grey text.
        return p.color(QPalette::Disabled, QPalette::Text);
    case SysColor::Highlight:
    // ActiveCaption and Highlight give the same colour.
    case SysColor::ActiveCaption:
        return p.color(QPalette::Highlight);
    case SysColor::HighlightText:
        return p.color(QPalette::HighlightedText);
    case SysColor::GradientActiveCaption:
        return Lighter(p.color(QPalette::Highlight), p.color(QPalette::Base), 0.45);
    case SysColor::InactiveCaption:
        // The inactive caption is blended 60 % toward base, so it comes out paler than the 45 %
        // active gradient.
        return Lighter(p.color(QPalette::Highlight), p.color(QPalette::Base), 0.6);
    case SysColor::ScrollBar:
        return p.color(QPalette::Window);
    }
    // Reached only by a value outside the named roles.
    return p.color(QPalette::Window);
}
