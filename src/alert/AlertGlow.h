#pragma once

#include "alert/AlertColorScheme.h"
#include "engine/AlertPriority.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vantorel {

// Two soft spots of the priority's colour drifting slowly over the backdrop. The phase follows
// the wall clock, so every screen shows the same frame. At most 20 frames a second; while still
// the timer is stopped and the spots rest at (0.2, 0.32) and (0.9, 0.85).
class AlertGlow : public QWidget {
    Q_OBJECT
public:
    static constexpr int frameIntervalMs = 50;
    static constexpr double secondsPerRadian = 18;
    // A region above the glow (the reading card) is repainted at most this often, since the spots
    // move a few pixels a second at most.
    static constexpr int occludedIntervalMs = 2000;

    struct Spot {
        QPointF centre; // unit coordinates, 0 at the left or top edge
        double opacity;
        double radius; // end radius, in units of the larger side
    };

    AlertGlow(AlertPriority priority, QWidget* parent = nullptr);

    // The two spots for phase `t` (radians), in drawing order.
    static std::array<Spot, 2> spots(double t, AlertColorScheme scheme);
    // One frame for a screen of `size`, drawn at an eighth of it: the spots over `base` (the
    // material under the glow, which the frame replaces). The gradients are smooth, so the small
    // picture stretched is the same picture at a fraction of the cost.
    static QImage render(QSize size, AlertPriority priority, AlertColorScheme scheme, double t,
        const QColor& base = Qt::transparent);
    // Paints one frame over `size`, replacing what `painter` had there.
    static void paint(QPainter& painter, QSize size, AlertPriority priority, AlertColorScheme scheme,
        double t, const QColor& base = Qt::transparent);

    void setMoving(bool moving);
    void setColorScheme(AlertColorScheme scheme);
    // The colour of the material under the glow; the glow draws it too, so each frame is one pass.
    void setBase(const QColor& base);
    // The wall clock in seconds since 2001-01-01 UTC (tests replace it).
    void setClock(std::function<double()> now) { m_now = std::move(now); }
    // The phase the next frame is drawn with.
    double phase() const;
    // Repainted seldom (see occludedIntervalMs); its own content need not redraw with every frame.
    void setOccluder(QWidget* widget) { m_occluder = widget; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void frame();
    void syncTimer();

    AlertPriority m_priority;
    AlertColorScheme m_scheme = AlertColorScheme::light;
    QColor m_base = Qt::transparent;
    bool m_moving = false;
    QTimer m_timer;
    QElapsedTimer m_sinceFull;
    std::function<double()> m_now;
    QPointer<QWidget> m_occluder;
};

} // namespace vantorel
