#include "ui/EdgeFade.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace vantorel {

EdgeFade::Stops EdgeFade::stops(qreal height)
{
    if (!(height > 1)) return { 0.4, 0.6 };
    const qreal t = std::min(18 / height, 0.4);
    const qreal b = std::min(28 / height, 0.4);
    return { t, 1 - b };
}

QLinearGradient EdgeFade::gradient(qreal height)
{
    const Stops s = stops(height);
    QLinearGradient g(0, 0, 0, std::max<qreal>(height, 1));
    g.setColorAt(0, Qt::transparent);
    g.setColorAt(s.top, Qt::black);
    g.setColorAt(s.bottom, Qt::black);
    g.setColorAt(1, Qt::transparent);
    return g;
}

namespace {

// Lies over the masked view and paints its background colour over the two edges, following the
// gradient's clear parts: the content fades into the background as under a mask.
class FadeOverlay : public QWidget {
public:
    explicit FadeOverlay(QWidget* view)
        : QWidget(view)
    {
        setObjectName(QStringLiteral("edgeFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        view->installEventFilter(this);
        setGeometry(view->rect());
        raise();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(watched)->rect());
        if (event->type() == QEvent::ChildAdded) raise();
        return false;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QWidget* view = parentWidget();
        const QColor background = view->palette().color(view->backgroundRole());
        const QGradientStops stops = EdgeFade::gradient(height()).stops();
        // The mask's alpha inverted: opaque background where the mask is clear.
        QLinearGradient cover(0, 0, 0, std::max(height(), 1));
        for (const auto& [at, mask] : stops) {
            QColor c = background;
            c.setAlphaF(1.0f - mask.alphaF());
            cover.setColorAt(at, c);
        }
        QPainter painter(this);
        painter.fillRect(rect(), cover);
    }
};

} // namespace

void EdgeFade::apply(QWidget* view)
{
    new FadeOverlay(view);
}

} // namespace vantorel
