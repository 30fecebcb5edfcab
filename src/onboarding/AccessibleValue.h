#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace vantorel {

// Gives a widget a spoken value ("Step 2 of 5", "70 percent") in place of the one its class
// would report. The widget stays one accessible element of the given role.
struct AccessibleValue {
    static void set(QWidget* widget, const QString& value, QAccessible::Role role);
    // The value as assistive technology reads it now.
    static QString read(QWidget* widget);
};

} // namespace vantorel
