#include "alert/AlertPopupStyle.h"

#include "alert/AlertContrast.h"

#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>
#include <QPointer>
#include <QWidget>

namespace vantorel::AlertPopupStyle {

namespace {

constexpr qreal cornerRadius = 12;

// Cuts the window to a rounded shape whenever it changes size. A mask needs no compositing
// manager: a see-through window background turns black on X11 without one.
class RoundedCorners : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(watched);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(widget->rect()), cornerRadius, cornerRadius);
            widget->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        return false;
    }
};

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

void apply(QWidget* popup, const QPalette& palette)
{
    popup->setPalette(palette);
    popup->setWindowFlag(Qt::FramelessWindowHint, true);
    popup->setWindowFlag(Qt::NoDropShadowWindowHint, true);
    if (!popup->property("vantorelRoundedCorners").toBool()) {
        popup->setProperty("vantorelRoundedCorners", true);
        popup->installEventFilter(new RoundedCorners(popup));
    }

    const QString window = rgba(palette.color(QPalette::Active, QPalette::Window));
    const QString text = rgba(palette.color(QPalette::Active, QPalette::WindowText));
    const QString border = rgba(palette.color(QPalette::Active, QPalette::Mid));
    const QString button = rgba(palette.color(QPalette::Active, QPalette::Button));
    // A default button's accent is as deep as its text needs.
    const QColor onAccentColor = palette.color(QPalette::Active, QPalette::HighlightedText);
    const QString accent
        = rgba(AlertContrast::readableFill(palette.color(QPalette::Active, QPalette::Highlight), onAccentColor));
    const QString onAccent = rgba(onAccentColor);
    const QString dimmed = rgba(palette.color(QPalette::Disabled, QPalette::WindowText));
    const QString buttons = QStringLiteral(
        "QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
        " padding: 5px 16px; min-height: 20px; }"
        "QPushButton:default { background-color: %4; color: %5; border: none; }"
        "QPushButton:pressed { background-color: %3; }"
        "QPushButton:disabled { color: %6; }")
                                .arg(button, text, border, accent, onAccent, dimmed);

    if (qobject_cast<QMenu*>(popup)) {
        popup->setStyleSheet(QStringLiteral(
            "QMenu { background-color: %1; color: %2; border: 1px solid %3; border-radius: 12px; padding: 6px; }"
            "QMenu::item { padding: 6px 22px 6px 14px; border-radius: 6px; background: transparent; }"
            "QMenu::item:selected { background-color: %4; color: %5; }"
            "QMenu::item:disabled { color: %6; }"
            "QMenu::separator { height: 1px; background: %3; margin: 5px 8px; }")
                                 .arg(window, text, border, accent, onAccent, dimmed));
        return;
    }
    // The popup's own name picks its frame, so that the rule does not reach its children.
    if (popup->objectName().isEmpty()) popup->setObjectName(QStringLiteral("alertPopup"));
    popup->setAttribute(Qt::WA_StyledBackground, true);
    popup->setAutoFillBackground(true);
    popup->setStyleSheet(QStringLiteral("#%1 { background-color: %2; color: %3; border: 1px solid %4;"
                                        " border-radius: 14px; }")
                             .arg(popup->objectName(), window, text, border)
        + QStringLiteral("QLabel { color: %1; background: transparent; }").arg(text) + buttons);
}

void returnKeyboardOnClose(QWidget* popup, QWidget* alert)
{
    QPointer<QWidget> target(alert);
    auto giveBack = [target] {
        if (!target) return;
        QWidget* window = target->window();
        if (!window->isVisible()) return;
        window->activateWindow();
        target->setFocus(Qt::PopupFocusReason);
    };
    if (auto* dialog = qobject_cast<QDialog*>(popup))
        QObject::connect(dialog, &QDialog::finished, alert, giveBack);
    else
        QObject::connect(popup, &QObject::destroyed, alert, giveBack);
}

} // namespace vantorel::AlertPopupStyle
