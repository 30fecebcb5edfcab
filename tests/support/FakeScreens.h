#pragma once

#include "platform/Screens.h"

namespace vantorel::test {

// Displays and a pointer the test arranges; `set` announces the change as a real hot-plug does.
class FakeScreens final : public Screens {
    Q_OBJECT
public:
    using Screens::Screens;

    QList<ScreenInfo> screens() const override { return m_screens; }
    QPoint pointer() const override { return m_pointer; }

    void set(QList<ScreenInfo> screens)
    {
        m_screens = std::move(screens);
        emit changed();
    }
    void setPointer(QPoint pointer) { m_pointer = pointer; }

private:
    QList<ScreenInfo> m_screens;
    QPoint m_pointer;
};

} // namespace vantorel::test
