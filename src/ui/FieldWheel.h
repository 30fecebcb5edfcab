#pragma once

#include <QObject>

namespace vantorel {

// Spin boxes, time fields, combo boxes and sliders take the mouse wheel only while they have
// the keyboard focus: over any other, the wheel scrolls the form they sit in, so a value never
// changes under a scrolling pointer. One filter on the application covers every window.
class FieldWheel : public QObject {
    Q_OBJECT
public:
    // Installs the filter once for the running application; later calls do nothing.
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace vantorel
