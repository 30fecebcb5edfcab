/*
 * Builds the alert's back layer. When translucent, a native window material child is tinted with
 * fillColor, and, when there is no theme, a glow child sits over it. When opaque, the widget
 * paints fillColor itself and has neither child. The colour scheme starts from the lightness of
 * the palette's window colour and is passed on to both children. Whether the glow moves is worked
 * out again whenever reduced motion, low power or the animated-background setting changes.
 */
#include "alert/AlertBackdrop.h"

#include "alert/AlertGlow.h"
#include "alert/AlertSurfacePolicy.h"
#include "alert/NativeWindowMaterial.h"
#include "platform/DisplayPrefs.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QPaintEvent>
#include <QPainter>

namespace vantorel {

AlertBackdrop::AlertBackdrop(const UserDefaults& defaults, const DisplayPrefs& prefs, WindowMaterial& material,
    std::optional<AlertThemePalette> theme, bool translucent, AlertPriority priority, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_prefs(prefs)
    , m_theme(std::move(theme))
    , m_translucent(translucent)
    , m_lowPower(prefs.lowPower())
{
    setObjectName(QStringLiteral("alertBackdrop"));
    // Mouse events pass through the backdrop to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (m_translucent) {
        m_material = new NativeWindowMaterial(material, NativeWindowMaterial::Material::fullScreenUI, this);
        m_material->setTint(fillColor());
        // The glow is created after the material, so as the later sibling it is stacked above it.
        if (!m_theme) m_glow = new AlertGlow(priority, this);
    }
    const QPalette pal = palette();
    setColorScheme(
        pal.color(QPalette::Window).lightnessF() < 0.5 ? AlertColorScheme::dark : AlertColorScheme::light);

    connect(&prefs, &DisplayPrefs::reduceMotionChanged, this, &AlertBackdrop::updateMotion);
    connect(&prefs, &DisplayPrefs::lowPowerChanged, this, [this](bool on) {
        // Low power is kept from the signal's value, while reduced motion is read from `prefs`
        // each time it is needed.
        m_lowPower = on;
        updateMotion();
    });
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::animatedAlertBackground) updateMotion();
    });
    updateMotion();
}

bool AlertBackdrop::moves() const
{
    const bool animated = m_defaults.value(UserSettings::animatedAlertBackground);
    return AlertSurfacePolicy::animates(
        animated, m_translucent, m_prefs.reduceMotion(), m_lowPower);
}

void AlertBackdrop::updateMotion()
{
    if (m_glow) m_glow->setMoving(moves());
}

void AlertBackdrop::setColorScheme(AlertColorScheme scheme)
{
    m_scheme = scheme;
    if (m_material) m_material->setColorScheme(scheme);
    if (m_glow) {
        m_glow->setColorScheme(scheme);
        // A glow is only ever created together with the material, so m_material is never null
        // here.
        m_glow->setBase(m_material->fillColor());
    }
    update();
}

void AlertBackdrop::setReadingSurface(QWidget* surface)
{
    if (m_glow) m_glow->setOccluder(surface);
}

QColor AlertBackdrop::fillColor() const
{
    if (m_translucent) {
        // Without a theme the tint is transparent, leaving the material's own colour to show.
        if (!m_theme) return Qt::transparent;
        QColor tint = m_theme->background();
        tint.setAlphaF(0.25f);
        return tint;
    }
    return m_theme ? m_theme->background() : palette().color(QPalette::Window);
}

void AlertBackdrop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The material has just asked the desktop what it offers; the glow draws the same colour.
    setColorScheme(m_scheme);
}

void AlertBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layers are children that fill the backdrop, so they follow each change of its size.
    if (m_material) m_material->setGeometry(rect());
    if (m_glow) m_glow->setGeometry(rect());
}

void AlertBackdrop::paintEvent(QPaintEvent* event)
{
    if (m_translucent) return; // the material and its tint cover everything
    QPainter p(this);
    p.fillRect(event->rect(), fillColor());
}

} // namespace vantorel
