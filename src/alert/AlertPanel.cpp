/*
 * Builds the borderless, always-on-top top-level window for one alert on one display: its
 * OverlayView fills it edge to edge, and the window takes the view's title and is prepared with
 * the window material first.
 */
#include "alert/AlertPanel.h"

#include "alert/NativeWindowMaterial.h"

#include <QVBoxLayout>

namespace vantorel {

AlertPanel::AlertPanel(OverlayView::Inputs inputs, TimePoint now, QString screenName)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_view(new OverlayView(inputs, now, this))
    , m_screenName(std::move(screenName))
{
    setObjectName(QStringLiteral("alertPanel"));
    setWindowTitle(m_view->title());
    NativeWindowMaterial::prepare(this, *inputs.material);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

} // namespace vantorel
