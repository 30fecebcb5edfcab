#pragma once

#include "platform/WindowMaterial.h"

#include <QList>
#include <QPointer>
#include <QWindow>

namespace vantorel::test {

// A desktop of the test's choosing; remembers which windows asked for blur.
class FakeWindowMaterial final : public WindowMaterial {
public:
    explicit FakeWindowMaterial(Support support = Support::blur)
        : m_support(support)
    {
    }

    Support support() const override { return m_support; }
    bool setBlurBehind(QWindow* window, bool enabled) override
    {
        if (m_support != Support::blur) return false;
        m_blurred.removeAll(window);
        if (enabled) m_blurred.append(window);
        return true;
    }

    Support m_support;
    QList<QPointer<QWindow>> m_blurred;
};

} // namespace vantorel::test
