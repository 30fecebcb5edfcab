#include "ui/FieldWheel.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QSlider>
#include <QWheelEvent>

namespace vantorel {

namespace {

// A field whose value the wheel steps.
bool isField(const QObject* object)
{
    return qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object)
        || qobject_cast<const QSlider*>(object);
}

// Hands the wheel to the nearest scroll area around `field`, as if the pointer were over its page.
void scrollForm(QWidget* field, const QWheelEvent& wheel)
{
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (!area) continue;
        QWidget* viewport = area->viewport();
        QWheelEvent page(viewport->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(), wheel.pixelDelta(),
            wheel.angleDelta(), wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
        QCoreApplication::sendEvent(viewport, &page);
        return;
    }
}

} // namespace

void FieldWheel::install()
{
    auto* app = QCoreApplication::instance();
    if (!app || app->findChild<FieldWheel*>(QString(), Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new FieldWheel(app));
}

bool FieldWheel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // The wheel must not hand the field the focus on its way to the value.
        if (isField(watched)) {
            auto* field = static_cast<QWidget*>(watched);
            if (field->focusPolicy() == Qt::WheelFocus) field->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        // The form's scroll area takes it instead; the field never does.
        if (isField(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
            scrollForm(static_cast<QWidget*>(watched), *static_cast<QWheelEvent*>(event));
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vantorel
