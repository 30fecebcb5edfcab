#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

namespace vantorel {

// One attached display, known by its name (a screen object may go away at any moment).
struct ScreenInfo {
    QString name;
    QRect frame; // in the global coordinates of the pointer

    bool operator==(const ScreenInfo&) const = default;
};

// The attached displays and the pointer, as the full-screen alert needs them.
class Screens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The desktop's, for the program's start to hand to what it builds.
    static Screens& standard();

    // The displays, the primary one first, then the others in the system's order. Only real
    // displays: a stand-in that the platform keeps when every monitor is gone is left out.
    virtual QList<ScreenInfo> screens() const = 0;
    // Where the pointer is, in the same coordinates as the frames.
    virtual QPoint pointer() const = 0;

signals:
    // A display was added or removed, or one changed its place or size.
    void changed();
};

} // namespace vantorel
