#pragma once

#include "platform/Screens.h"

class QScreen;

namespace vantorel {

// The displays as the windowing system reports them to Qt.
class QtScreens final : public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);

    QList<ScreenInfo> screens() const override;
    QPoint pointer() const override;

    // The Qt screen of that name, or null when it is not attached.
    static QScreen* screenNamed(const QString& name);

private:
    void watch(QScreen* screen);
};

} // namespace vantorel
