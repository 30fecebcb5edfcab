/*
 * Gives Heading labels an accessibility interface with the heading role. The first Heading built
 * installs a factory that answers only for objects whose class name is vantorel::Heading. That
 * interface reports the widget's accessible name, or the label's own text when no accessible name
 * is set.
 */
#include "ui/Heading.h"

#include <QAccessibleWidget>

namespace vantorel {

namespace {

class HeadingAccessible : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            // The factory builds this only for a Heading, which is a QLabel, so the label's text
            // stands in for an empty accessible name.
            return name.isEmpty() ? static_cast<QLabel*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* headingFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("vantorel::Heading") && object && object->isWidgetType())
        return new HeadingAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

Heading::Heading(const QString& text, KitLook::TextStyle style, QWidget* parent)
    : QLabel(parent)
{
    // The static's initializer runs once per process, on the first Heading constructed. The comma
    // expression installs the factory and yields true to initialize the static.
    static const bool installed = (QAccessible::installFactory(headingFactory), true);
    (void)installed;
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    KitLook::setFont(this, style, QFont::Bold);
}

} // namespace vantorel
