#include "ui/FocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <algorithm>

namespace vantorel {

FocusRing::FocusRing(QObject* parent)
    : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

FocusRing::~FocusRing()
{
    delete m_frame;
}

QWidget* FocusRing::control() const
{
    return m_frame && m_frame->isVisible() ? m_frame->widget() : nullptr;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    // Qt keeps a window in its keyboard mode once Tab was pressed in it; a click ends it here.
    if (event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget == QApplication::focusWidget()) {
            widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
            follow(widget);
            const QWidgetList windows = QApplication::topLevelWidgets();
            if (std::none_of(windows.cbegin(), windows.cend(),
                    [](const QWidget* w) { return w->testAttribute(Qt::WA_KeyboardFocusChange); }))
                watchClicks(false);
        }
    return QObject::eventFilter(watched, event);
}

void FocusRing::watchClicks(bool on)
{
    // Every event of the application passes a filter on it: it is there only while a click has a
    // keyboard's mode to end.
    if (on == m_watchingClicks) return;
    m_watchingClicks = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void FocusRing::follow(QWidget* now)
{
    // A widget that hands its focus to an inner one (a spin box to its field) is the control.
    while (now && now->parentWidget() && now->parentWidget()->focusProxy() == now)
        now = now->parentWidget();
    const bool keyboardMode = now && now->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (keyboardMode) watchClicks(true);
    const bool byKeyboard = keyboardMode && !now->isWindow();
    if (!byKeyboard) {
        if (m_frame) m_frame->setWidget(nullptr);
        return;
    }
    // The frame lives in the window of the control it is round, and goes with that window.
    if (!m_frame) {
        m_frame = new QFocusFrame(now->window());
        m_frame->setObjectName(QStringLiteral("focusRing"));
    }
    m_frame->setWidget(now);
}

} // namespace vantorel
