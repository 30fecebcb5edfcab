/*
 * Lets a widget report a chosen text as its accessible value. The value and the role are kept as
 * dynamic properties on the widget, and an accessibility factory, installed once, answers for any
 * widget that carries the value property. `set` also drops a cached interface of another kind, so
 * a later query can build one through the factory. It announces a value change only when the text
 * really differs. `read` asks whatever interface is current for its value text.
 */
#include "onboarding/AccessibleValue.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace vantorel {

namespace {

const char* const valueProperty = "vantorelAccessibleValue";
const char* const roleProperty = "vantorelAccessibleRole";

class ValueInterface : public QAccessibleWidget {
public:
    // The role comes back from the property that `set` stores as an int.
    explicit ValueInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Role(widget->property(roleProperty).toInt()))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(t);
    }
    // The widget's own parts are not exposed.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Returning null for widgets without a value leaves Qt to pick their usual interface.
    if (widget && widget->property(valueProperty).isValid()) return new ValueInterface(widget);
    return nullptr;
}

} // namespace

void AccessibleValue::set(QWidget* widget, const QString& value, QAccessible::Role role)
{
    // The static initialiser runs on the first call only, so the factory is installed once however
    // many widgets get values.
    static const bool installed = (QAccessible::installFactory(factory), true);
    (void)installed;
    // The comparison happens before the property is overwritten, so the change event fires only
    // for a real change.
    const bool changed = widget->property(valueProperty).toString() != value;
    widget->setProperty(roleProperty, int(role));
    widget->setProperty(valueProperty, value);
    // An interface made for the widget before it had a value (its name was set first) is
    // replaced by one that reads the value.
    if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(widget);
        cached && !dynamic_cast<ValueInterface*>(cached))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
    // The event is only built when some assistive client is listening.
    if (changed && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(widget, value);
        QAccessible::updateAccessibility(&event);
    }
}

QString AccessibleValue::read(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Value) : QString();
}

} // namespace vantorel
