#include "ui/SelectedLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

namespace vantorel::SelectedLook {

namespace {

// Repaints its button when the palette it inherits changes (light, dark, high contrast).
class PaletteFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
            || event->type() == QEvent::ParentChange)
            refresh(static_cast<QAbstractButton*>(watched));
        return false;
    }
};

} // namespace

void refresh(QAbstractButton* button)
{
    const QWidget* parent = button->parentWidget();
    const QPalette base = parent ? parent->palette() : QApplication::palette(button);
    QPalette wanted = button->palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool on = button->isChecked();
        wanted.setColor(group, QPalette::Button, base.color(group, on ? QPalette::Highlight : QPalette::Button));
        wanted.setColor(group, QPalette::ButtonText,
            base.color(group, on ? QPalette::HighlightedText : QPalette::ButtonText));
    }
    // Only a change is set: setting the palette sends the event that brings us here.
    if (wanted.color(QPalette::Active, QPalette::Button) != button->palette().color(QPalette::Active, QPalette::Button)
        || wanted.color(QPalette::Active, QPalette::ButtonText)
            != button->palette().color(QPalette::Active, QPalette::ButtonText)
        || wanted.color(QPalette::Inactive, QPalette::Button)
            != button->palette().color(QPalette::Inactive, QPalette::Button))
        button->setPalette(wanted);
}

void apply(QAbstractButton* button)
{
    button->installEventFilter(new PaletteFollower(button));
    QObject::connect(button, &QAbstractButton::toggled, button, [button] { refresh(button); });
    refresh(button);
}

} // namespace vantorel::SelectedLook
