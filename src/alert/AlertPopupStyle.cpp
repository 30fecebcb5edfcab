/*
 * Makes popups opened from an alert match it. apply sets the palette, removes the window frame and
 * shadow, attaches a rounded-corner mask filter once, and builds style sheets from palette
 * colours: one for menus, and one for other popups covering their frame, labels, read-only fields
 * and buttons. Dialogs also lose standard-button icons that the icon theme lacks.
 * returnKeyboardOnClose ties a dialog's finish, or any other popup's destruction, to reactivating
 * the alert's window and focusing the alert widget.
 */
#include "alert/AlertPopupStyle.h"

#include "alert/AlertContrast.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QEvent>
#include <QMenu>
#include <QPainterPath>
#include <QRegion>
#include <QPointer>
#include <QWidget>
#include <algorithm>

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
        // Recomputing on Show as well as on Resize gives the popup its shape the first time it
        // appears.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(watched);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(widget->rect()), cornerRadius, cornerRadius);
            // A mask is all-or-nothing per pixel, and the path is turned into integer points, so
            // the corners have no antialiasing.
            widget->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        }
        // Returning false lets the widget handle the event as usual; the filter only adds the
        // mask.
        return false;
    }
};

// A dialog's standard buttons carry the desktop's icons where its icon theme has them, and none
// otherwise: never the dated pictures the toolkit draws in their place.
void desktopButtonIcons(QWidget* dialog)
{
    // Only these three standard buttons have a theme name to look up; any other button, standard
    // or not, always loses its icon.
    static const std::pair<QDialogButtonBox::StandardButton, const char*> themed[] = {
        { QDialogButtonBox::Ok, "dialog-ok" },
        { QDialogButtonBox::Cancel, "dialog-cancel" },
        { QDialogButtonBox::Close, "window-close" },
    };
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons()) {
            const QDialogButtonBox::StandardButton which = box->standardButton(button);
            const auto known = std::find_if(
                std::begin(themed), std::end(themed), [which](const auto& entry) { return entry.first == which; });
            // A button keeps its toolkit icon only when its entry is known and the theme has that
            // icon name.
            if (known == std::end(themed) || !QIcon::hasThemeIcon(QString::fromLatin1(known->second)))
                button->setIcon(QIcon());
        }
}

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
    // The property marks a popup that already has the filter, so applying the style again does not
    // stack a second one; the filter is parented to the popup and is deleted with it.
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
    // The placeholders take, in order, button, text, border, accent, onAccent and dimmed; the
    // border colour also serves as the pressed background.
    const QString buttons = QStringLiteral(
        "QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
        " padding: 5px 16px; min-height: 20px; }"
        "QPushButton:default { background-color: %4; color: %5; border: none; }"
        "QPushButton:pressed { background-color: %3; }"
        "QPushButton:disabled { color: %6; }")
                                .arg(button, text, border, accent, onAccent, dimmed);

    // Menus get only the menu sheet and return early, with no button rules, object name or styled
    // background.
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
    if (qobject_cast<QDialog*>(popup)) desktopButtonIcons(popup);
    // The popup's own name picks its frame, so that the rule does not reach its children.
    if (popup->objectName().isEmpty()) popup->setObjectName(QStringLiteral("alertPopup"));
    // Without styled background and auto-fill, a plain QWidget would not paint the background rule
    // for its own name.
    popup->setAttribute(Qt::WA_StyledBackground, true);
    popup->setAutoFillBackground(true);
    popup->setStyleSheet(QStringLiteral("#%1 { background-color: %2; color: %3; border: 1px solid %4;"
                                        " border-radius: 14px; }")
                             .arg(popup->objectName(), window, text, border)
        + QStringLiteral("QLabel { color: %1; background: transparent; }").arg(text)
        // Text to read and copy (a link) sits on the popup's own ground, in its text colour.
        + QStringLiteral("QLineEdit[readOnly=\"true\"] { background: transparent; color: %1; border: 1px solid %2;"
                         " border-radius: 6px; padding: 3px 6px; }")
              .arg(text, border)
        + buttons);
}

void returnKeyboardOnClose(QWidget* popup, QWidget* alert)
{
    // QPointer makes giveBack do nothing once the alert is gone; the connection context is the
    // alert too, so Qt drops the connection when it is destroyed.
    QPointer<QWidget> target(alert);
    auto giveBack = [target] {
        if (!target) return;
        QWidget* window = target->window();
        // A hidden alert window is not raised again, for example when the alert was dismissed
        // while the popup was open.
        if (!window->isVisible()) return;
        window->activateWindow();
        target->setFocus(Qt::PopupFocusReason);
    };
    // A dialog signals finished when it closes even if it stays alive; other popups hand the
    // keyboard back only when they are destroyed, not when merely hidden.
    if (auto* dialog = qobject_cast<QDialog*>(popup))
        QObject::connect(dialog, &QDialog::finished, alert, giveBack);
    else
        QObject::connect(popup, &QObject::destroyed, alert, giveBack);
}

} // namespace vantorel::AlertPopupStyle
