#pragma once

#include "alert/AlertColorScheme.h"
#include "platform/WindowMaterial.h"

#include <QWidget>

namespace vantorel {

// The desktop showing through the window: blurred by the compositor where it can blur, else a
// stronger tint without blur, else solid when nothing composites. Never a captured screen image.
class NativeWindowMaterial : public QWidget {
    Q_OBJECT
public:
    enum class Material {
        fullScreenUI, // behind full-screen interfaces
    };

    // `desktop` says what the compositor can do and outlives the view.
    explicit NativeWindowMaterial(
        WindowMaterial& desktop, Material material = Material::fullScreenUI, QWidget* parent = nullptr);
    ~NativeWindowMaterial() override;

    // Makes `window` able to show what lies behind it, where the desktop allows. Call before the
    // window is first shown.
    static void prepare(QWidget* window, const WindowMaterial& desktop);

    Material material() const { return m_material; }
    void setColorScheme(AlertColorScheme scheme);
    AlertColorScheme colorScheme() const { return m_scheme; }
    // A colour laid over the material (transparent for none).
    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    // What the desktop offered when the view was made or last shown, and the fill drawn for it.
    // (Asking the display server at every frame would cost round trips.)
    WindowMaterial::Support support() const { return m_support; }
    QColor fillColor() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void requestBlur(bool enabled);

    WindowMaterial& m_desktop;
    Material m_material;
    AlertColorScheme m_scheme = AlertColorScheme::light;
    bool m_blurRequested = false;
    WindowMaterial::Support m_support;
    QColor m_tint = Qt::transparent;
};

} // namespace vantorel
