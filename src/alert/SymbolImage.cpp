/*
 * Turns a symbol name into a tinted image or icon. A fixed table decides which names are known and
 * which desktop theme icon each stands for. pixmap draws the theme icon when the theme has one and
 * otherwise the bundled SVG under :/symbols/, then paints the tint over every drawn pixel. icon
 * wraps SymbolIconEngine, which draws each size through pixmap, and keeps one icon per symbol and
 * colour.
 */
#include "alert/SymbolImage.h"

#include "alert/AlertResources.h"
#include "alert/SymbolIconEngine.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace vantorel::SymbolImage {

namespace {

// Built once on first use; a symbol missing from it is unknown to every function here, even if a
// drawing of it exists.
const QHash<QString, QString>& table()
{
    static const QHash<QString, QString> names {
        { QStringLiteral("info.circle"), QStringLiteral("dialog-information-symbolic") },
        { QStringLiteral("bell"), QStringLiteral("preferences-system-notifications-symbolic") },
        { QStringLiteral("clock"), QStringLiteral("alarm-symbolic") },
        { QStringLiteral("exclamationmark.circle"), QStringLiteral("dialog-warning-symbolic") },
        { QStringLiteral("cup.and.saucer"), QString() },
        { QStringLiteral("calendar.badge.clock"), QStringLiteral("appointment-soon-symbolic") },
        { QStringLiteral("calendar.badge.exclamationmark"), QStringLiteral("appointment-missed-symbolic") },
        { QStringLiteral("play.rectangle"), QStringLiteral("media-playback-start-symbolic") },
        { QStringLiteral("play.fill"), QStringLiteral("media-playback-start-symbolic") },
        { QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop-symbolic") },
        { QStringLiteral("speaker.wave.2"), QStringLiteral("audio-volume-medium-symbolic") },
        { QStringLiteral("timer"), QStringLiteral("timer-symbolic") },
        { QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok-symbolic") },
        { QStringLiteral("video"), QStringLiteral("camera-video-symbolic") },
        { QStringLiteral("clock.arrow.circlepath"), QStringLiteral("alarm-symbolic") },
        { QStringLiteral("xmark"), QStringLiteral("window-close-symbolic") },
        { QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen-symbolic") },
    };
    return names;
}

QString fallbackPath(const QString& symbol)
{
    return QStringLiteral(":/symbols/") + symbol + QStringLiteral(".svg");
}

// SourceIn keeps each pixel's alpha and replaces its colour, so the shape stays and takes `color`
// whole, a multicoloured theme icon included.
void tint(QImage& image, const QColor& color)
{
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
}

} // namespace

QString themeIconName(const QString& symbol)
{
    return table().value(symbol);
}

bool hasFallback(const QString& symbol)
{
    AlertResources::load();
    // Both the table entry and the bundled file must exist; a symbol whose theme name is empty
    // depends on this check alone.
    return table().contains(symbol) && QFile::exists(fallbackPath(symbol));
}

QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    if (!table().contains(symbol) || size <= 0) return {};
    // The size is device-independent: 16 at a ratio of 1.5 gives a 24-pixel square, and never less
    // than one pixel.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString themed = themeIconName(symbol);
    if (!themed.isEmpty() && QIcon::hasThemeIcon(themed)) {
        QPainter p(&image);
        QIcon::fromTheme(themed).paint(&p, image.rect());
    } else if (hasFallback(symbol)) {
        QSvgRenderer renderer(fallbackPath(symbol));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(image.rect()));
    } else {
        // With neither a theme icon nor a drawing the result is a null pixmap, not a transparent
        // square.
        return {};
    }
    tint(image, color);
    QPixmap result = QPixmap::fromImage(std::move(image));
    // Setting the ratio back on the result makes it paint at `size` logical pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(const QString& symbol, const QColor& color)
{
    if (!table().contains(symbol)) return {};
    const QString themed = themeIconName(symbol);
    if ((themed.isEmpty() || !QIcon::hasThemeIcon(themed)) && !hasFallback(symbol)) return {};
    // One icon per symbol and tint, drawn at the sizes it is shown at: menus are rebuilt as
    // their content changes, and would otherwise draw every symbol again each time.
    static QHash<QString, QIcon> made;
    // The colour goes in as hex ARGB, so opaque black gives "bell#ff000000"; the same colour at
    // another alpha is a separate entry.
    const QString key = symbol + u'#' + QString::number(color.rgba(), 16);
    if (const auto found = made.constFind(key); found != made.cend()) return *found;
    // At 64 entries the whole cache is dropped rather than one entry evicted; icons already
    // returned are unaffected.
    if (made.size() >= 64) made.clear();
    const QIcon result(new SymbolIconEngine(symbol, color));
    made.insert(key, result);
    return result;
}

} // namespace vantorel::SymbolImage
