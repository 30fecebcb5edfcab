#pragma once

#include "alert/OverlayView.h"

#include <QWidget>

namespace vantorel {

// The borderless window that carries one alert on one display.
class AlertPanel : public QWidget {
    Q_OBJECT
public:
    AlertPanel(OverlayView::Inputs inputs, TimePoint now, QString screenName);

    OverlayView* view() const { return m_view; }
    const QString& screenName() const { return m_screenName; }

private:
    OverlayView* m_view;
    QString m_screenName;
};

} // namespace vantorel
