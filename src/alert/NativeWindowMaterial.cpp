/*
 * Paints the window's bottom layer: a fill in the scheme's colour, with an opacity set by what the
 * desktop offered, and an optional tint laid over it. The support level is read from the
 * WindowMaterial at construction and read again each time the view is shown. Showing asks the
 * compositor for blur behind the top-level window when blur is offered, and destruction asks to
 * withdraw a blur that was granted. prepare has to run on the window before it first shows, so
 * that the window can be translucent at all.
 */
#include "alert/NativeWindowMaterial.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

namespace vantorel {

NativeWindowMaterial::NativeWindowMaterial(WindowMaterial& desktop, Material material, QWidget* parent)
    : QWidget(parent)
    , m_desktop(desktop)
    , m_material(material)
    , m_support(desktop.support())
{
    setObjectName(QStringLiteral("nativeWindowMaterial"));
    // Clicks and other mouse input go to the widgets beneath, so the layer never takes input meant
    // for the content.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

NativeWindowMaterial::~NativeWindowMaterial()
{
    // This does anything only when a blur was recorded as granted; otherwise requestBlur returns
    // at once.
    requestBlur(false);
}

void NativeWindowMaterial::prepare(QWidget* window, const WindowMaterial& desktop)
{
    if (desktop.support() != WindowMaterial::Support::opaque)
        window->setAttribute(Qt::WA_TranslucentBackground);
}

void NativeWindowMaterial::setColorScheme(AlertColorScheme scheme)
{
    m_scheme = scheme;
    update();
}

void NativeWindowMaterial::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

QColor NativeWindowMaterial::fillColor() const
{
    // For example, a dark scheme with blur gives (24, 24, 28) at 0.55 alpha, and any scheme with
    // translucent support gives 0.86.
    QColor c = m_scheme == AlertColorScheme::dark ? QColor(24, 24, 28) : QColor(240, 240, 244);
    // Without blur the desktop would show through sharp, so the tint is denser.
    switch (support()) {
    case WindowMaterial::Support::blur:
        c.setAlphaF(m_scheme == AlertColorScheme::dark ? 0.55f : 0.6f);
        break;
    case WindowMaterial::Support::translucent:
        c.setAlphaF(0.86f);
        break;
    case WindowMaterial::Support::opaque:
        c.setAlphaF(1);
        break;
    }
    return c;
}

void NativeWindowMaterial::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Support is read again on each show, so the fill and the blur request follow what the desktop
    // offers now rather than at construction.
    m_support = m_desktop.support();
    requestBlur(m_support == WindowMaterial::Support::blur);
}

void NativeWindowMaterial::requestBlur(bool enabled)
{
    // m_blurRequested mirrors the last granted state, so repeated shows with the same support make
    // no further calls.
    if (enabled == m_blurRequested) return;
    QWidget* top = window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    // Only a window that exists on the desktop: asking a closing one would create it anew.
    if (!handle || !handle->handle()) return;
    // Recorded as granted only when the call succeeds and asked to enable; a refused enable stays
    // false, so the next show tries again.
    m_blurRequested = m_desktop.setBlurBehind(handle, enabled) && enabled;
}

void NativeWindowMaterial::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    // The material is the window's bottom layer: it replaces what is there.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(event->rect(), fillColor());
    // The tint is blended over the fill rather than replacing it; a fully transparent tint skips
    // the second pass.
    if (m_tint.alpha() > 0) {
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.fillRect(event->rect(), m_tint);
    }
}

} // namespace vantorel
