/*
 * Draws a named SVG from the artwork resources into a transparent square pixmap and shows it in a
 * label of fixed size. The image is drawn at no less than twice its logical size. A drawing that
 * cannot be loaded leaves the square empty.
 */
#include "onboarding/ArtworkImage.h"

#include "alert/AlertResources.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace vantorel {

ArtworkImage::ArtworkImage(const QString& name, int size, QWidget* parent)
    : QLabel(parent)
    , m_name(name)
{
    // Resources are loaded before the renderer reads its ":/artwork/" path.
    AlertResources::load();
    setObjectName(QStringLiteral("artwork"));
    setFixedSize(size, size);
    // Size 56 on a 1× screen gives a 112-pixel image shown at ratio 2.
    const qreal ratio = std::max<qreal>(devicePixelRatioF(), 2);
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/artwork/") + name + QStringLiteral(".svg"));
    if (renderer.isValid()) {
        // Scaled to fit: the drawing keeps its proportions inside the square.
        QSizeF drawn = renderer.defaultSize();
        drawn.scale(QSizeF(image.size()), Qt::KeepAspectRatio);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing is centred: a 200×100 drawing scaled into 112 becomes 112×56, placed 28
        // pixels from the top.
        renderer.render(&p, QRectF(QPointF((image.width() - drawn.width()) / 2, (image.height() - drawn.height()) / 2), drawn));
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
    // An empty accessible name gives the picture no spoken text.
    setAccessibleName(QString());
}

} // namespace vantorel
