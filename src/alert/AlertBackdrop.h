#pragma once

#include "alert/AlertColorScheme.h"
#include "alert/AlertThemePalette.h"
#include "engine/AlertPriority.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace vantorel {

class AlertGlow;
class DisplayPrefs;
class NativeWindowMaterial;
class UserDefaults;
class WindowMaterial;

// The layer under a full-screen alert. Glass: the window material, tinted with a custom theme's
// background at 25 %, or, without a theme, with the priority's glow on top. Solid: the theme's
// background or the window colour, and no glow at all.
class AlertBackdrop : public QWidget {
    Q_OBJECT
public:
    // `prefs` and `material` are the desktop's and outlive the backdrop.
    AlertBackdrop(const UserDefaults& defaults, const DisplayPrefs& prefs, WindowMaterial& material,
        std::optional<AlertThemePalette> theme, bool translucent, AlertPriority priority, QWidget* parent = nullptr);

    // Whether the glow moves now: "animatedAlertBackground", glass, and neither reduced motion
    // nor low power.
    bool moves() const;
    void setColorScheme(AlertColorScheme scheme);
    // The reading card above the backdrop: the glow repaints it only now and then.
    void setReadingSurface(QWidget* surface);

    // The layers, for those who need to look (null when absent).
    NativeWindowMaterial* material() const { return m_material; }
    AlertGlow* glow() const { return m_glow; }
    // The colour over the base layer: the tint on glass, the fill when solid.
    QColor fillColor() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMotion();

    const UserDefaults& m_defaults;
    const DisplayPrefs& m_prefs;
    std::optional<AlertThemePalette> m_theme;
    bool m_translucent;
    bool m_lowPower;
    AlertColorScheme m_scheme = AlertColorScheme::light;
    NativeWindowMaterial* m_material = nullptr;
    AlertGlow* m_glow = nullptr;
};

} // namespace vantorel
