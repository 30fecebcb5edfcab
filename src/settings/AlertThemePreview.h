#pragma once

#include "alert/AlertThemePalette.h"

#include <QWidget>

namespace vantorel {

// A small sample of an alert drawn in a theme's colours: a title, a line of text and a
// "Join meeting" capsule in the accent colour.
class AlertThemePreview : public QWidget {
    Q_OBJECT
public:
    explicit AlertThemePreview(QWidget* parent = nullptr);

    void setDefinition(const AlertThemeDefinition& definition);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int padding = 20;
    static constexpr int spacing = 12;

    QFont headline() const;
    QFont callout() const;
    QSize capsuleSize() const;

    AlertThemePalette m_palette;
};

} // namespace vantorel
