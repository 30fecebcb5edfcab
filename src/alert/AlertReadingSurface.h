#pragma once

#include "alert/AlertColorScheme.h"
#include "alert/AlertThemePalette.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace vantorel {

// The card behind an alert's texts and controls. On glass: a rounded card (radius 28) filled with
// the theme's background, or a frosted fill without a theme, and a soft shadow (black at 12 %,
// blur 32, 16 down). Solid: nothing at all; the backdrop is the only background.
//
// A widget cannot paint outside itself, so the surface keeps shadowMargins() around the card in
// both modes; whoever places it takes them off the insets around the content.
class AlertReadingSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 28;
    static constexpr qreal shadowOpacity = 0.12;
    static constexpr int shadowBlur = 32;
    static constexpr int shadowOffset = 16;

    AlertReadingSurface(std::optional<AlertThemePalette> theme, bool translucent, QWidget* parent = nullptr);

    static QMargins shadowMargins();

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    void setColorScheme(AlertColorScheme scheme);

    QRect cardRect() const { return rect().marginsRemoved(shadowMargins()); }
    QColor cardColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& shadow();

    std::optional<AlertThemePalette> m_theme;
    bool m_translucent;
    AlertColorScheme m_scheme = AlertColorScheme::light;
    QPointer<QWidget> m_content;
    QImage m_shadow; // made once per card size: no effect re-renders the card
};

} // namespace vantorel
