/*
 * Draws an alert's picture in a fixed square. With the artwork setting on, it paints an SVG
 * illustration from the application's resources, rendered at device pixels and cached. With the
 * setting off, it paints a symbol in the palette's text colour, centred at 0.6 of the side. The
 * setting is read again on every paint, and a change to that key requests a repaint, so the widget
 * follows the user's choice without being rebuilt.
 */
#include "alert/AlertArtwork.h"

#include "alert/AlertLook.h"
#include "alert/AlertResources.h"
#include "alert/SymbolImage.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QCache>
#include <QPainter>
#include <QSvgRenderer>

namespace vantorel {

namespace {

// Illustrations rendered once per name and pixel size: the alert repaints often, the SVG seldom.
QPixmap illustration(const QString& name, int pixels)
{
    // The total budget is 32 × 1024 kilobytes. For example, a 128-pixel illustration costs 128 ×
    // 128 × 4 / 1024 = 64.
    static QCache<QString, QPixmap> cache(32 * 1024); // cost in kilobytes
    // The key includes the pixel size, so screens with different pixel ratios get their own
    // renderings.
    const QString key = name + QLatin1Char('@') + QString::number(pixels);
    if (QPixmap* hit = cache.object(key)) return *hit;
    // Loads the resources first, so that the renderer can find the ":/artwork/" path.
    AlertResources::load();
    QSvgRenderer renderer(QStringLiteral(":/artwork/") + name + QStringLiteral(".svg"));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An SVG that fails to load still produces a transparent image, and that image is cached like
    // any other.
    if (renderer.isValid()) {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Scaled to fit, centred.
        QSizeF box = renderer.defaultSize();
        box.scale(pixels, pixels, Qt::KeepAspectRatio);
        renderer.render(&p, QRectF(QPointF((pixels - box.width()) / 2, (pixels - box.height()) / 2), box));
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    cache.insert(key, pixmap, qMax(1, pixels * pixels * 4 / 1024));
    return *pixmap;
}

} // namespace

AlertArtwork::AlertArtwork(
    const UserDefaults& defaults, AlertTone tone, int size, std::optional<AlertPriority> priority, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_tone(tone)
    , m_size(size)
    , m_priority(priority)
{
    setObjectName(QStringLiteral("alertArtwork"));
    setFixedSize(size, size);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::showAlertArtwork) update();
    });
}

bool AlertArtwork::showsArtwork() const
{
    return m_defaults.value(UserSettings::showAlertArtwork);
}

QString AlertArtwork::imageName() const
{
    if (showsArtwork()) return m_priority ? artwork(*m_priority) : artwork(m_tone);
    return m_priority ? symbol(*m_priority) : symbol(m_tone);
}

QRect AlertArtwork::symbolRect() const
{
    // For example, a size of 50 gives a side of 30 at position (10, 10).
    const int side = qRound(m_size * 0.6);
    return QRect((m_size - side) / 2, (m_size - side) / 2, side, side);
}

void AlertArtwork::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    if (showsArtwork()) {
        // Rendered at size × ratio pixels and then tagged with that ratio, so it draws at `size`
        // points and stays sharp. For example, 64 points at a ratio of 2 gives 128 pixels.
        QPixmap image = illustration(imageName(), qRound(m_size * dpr));
        image.setDevicePixelRatio(dpr);
        p.drawPixmap(QPoint(0, 0), image);
        return;
    }
    const QRect box = symbolRect();
    p.drawPixmap(box.topLeft(),
        SymbolImage::pixmap(imageName(), box.width(), palette().color(QPalette::WindowText), dpr));
}

} // namespace vantorel
