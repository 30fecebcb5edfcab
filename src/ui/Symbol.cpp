/*
 * Renders named SVG symbols from the bundled resources as square, tinted pixmaps. Each pixmap is
 * cached by name, size, colour and scale, and `icon()` combines several sizes into one icon.
 * `attach` places a follower object under a button or label. The follower draws the icon or pixmap
 * again when the palette or the enabled state changes. For labels that ask for it, the tint is
 * adjusted by how much ink the symbol's strokes cover.
 */
#include "ui/Symbol.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

static void registerUiResources()
{
    Q_INIT_RESOURCE(symbols);
}

namespace vantorel::Symbol {

namespace {

QString path(const QString& symbol)
{
    // Because this is a function-local static, the resources are registered once, at the first
    // path lookup.
    static const bool loaded = (registerUiResources(), true);
    (void)loaded;
    return QStringLiteral(":/ui/symbols/") + symbol + QStringLiteral(".svg");
}

} // namespace

bool exists(const QString& symbol)
{
    // Names that contain a slash are refused, so only files directly in the symbols folder count
    // as symbols.
    return !symbol.contains(u'/') && QFile::exists(path(symbol));
}

QPixmap pixmap(const QString& symbol, qreal size, const QColor& tint, qreal devicePixelRatio)
{
    if (size <= 0) return {};
    // Asked for often (a tile at each paint, a button's icon at each palette change, every row
    // made): each look is drawn from its file once.
    const QString key = QStringLiteral("vantorel-symbol:%1:%2:%3:%4")
                            .arg(symbol)
                            .arg(size)
                            .arg(tint.rgba(), 0, 16)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached)) return cached;
    if (!exists(symbol)) return {};
    // For example, size 16 at ratio 2 gives 32 by 32 pixels; a tiny size still gives at least one
    // pixel.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(path(symbol));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(image.rect()));
        // SourceIn keeps the drawn shape's alpha and replaces its colour with the tint, so the
        // SVG's own colours do not matter.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    // Setting the ratio makes the pixmap report its logical size, which is 16 for a 32-pixel image
    // at ratio 2.
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

QIcon icon(const QString& symbol, const QColor& tint, const QColor& selectedTint)
{
    QIcon result;
    // Draws four sizes at two scales, which is eight pixmaps per mode, so the icon can pick the
    // closest one.
    for (int size : { 16, 20, 24, 32 })
        for (qreal dpr : { 1.0, 2.0 }) {
            const QPixmap p = pixmap(symbol, size, tint, dpr);
            if (!p.isNull()) result.addPixmap(p);
            // With the default invalid `selectedTint`, no Selected-mode pixmaps are added.
            if (selectedTint.isValid()) {
                const QPixmap selected = pixmap(symbol, size, selectedTint, dpr);
                if (!selected.isNull()) result.addPixmap(selected, QIcon::Selected);
            }
        }
    return result;
}

} // namespace vantorel::Symbol

#include "ui/ControlColors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHash>
#include <QLabel>

namespace vantorel::Symbol {

namespace {

// How much of its strongest pixel `symbol` covers, drawn `size` pixels square: thin strokes at a
// small size cover none whole.
double coverage(const QString& symbol, qreal size, qreal devicePixelRatio)
{
    static QHash<QString, double> known;
    const QString key = QStringLiteral("%1:%2:%3").arg(symbol).arg(size).arg(devicePixelRatio);
    if (const auto found = known.constFind(key); found != known.cend()) return *found;
    // The symbol is drawn in black because only its alpha is read.
    const QImage drawn = pixmap(symbol, size, Qt::black, devicePixelRatio).toImage().convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) most = std::max(most, qAlpha(drawn.pixel(x, y)));
    // For example, a strongest alpha of 191 gives 0.75. A missing symbol gives a null image and
    // counts as fully covered.
    return known.insert(key, drawn.isNull() ? 1.0 : most / 255.0).value();
}

// Redraws one widget's symbol on palette and scale changes.
class SymbolFollower : public QObject {
public:
    SymbolFollower(QWidget* widget, QString symbol, qreal size, Tint tint)
        : QObject(widget)
        , m_symbol(std::move(symbol))
        , m_size(size)
        , m_tint(tint)
    {
        setObjectName(QStringLiteral("symbolFollower"));
        widget->installEventFilter(this);
        apply(widget);
    }

    void setSymbol(QWidget* widget, QString symbol, qreal size, Tint tint)
    {
        m_symbol = std::move(symbol);
        m_size = size;
        m_tint = tint;
        apply(widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Enabled changes matter too, because they switch between the Active and Disabled colours.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
            apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* widget)
    {
        const QPalette::ColorGroup group = widget->isEnabled() ? QPalette::Active : QPalette::Disabled;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setIcon(m_symbol.isEmpty() ? QIcon() : icon(m_symbol, widget->palette().color(group, QPalette::ButtonText)));
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            QColor tint = widget->palette().color(group, widget->foregroundRole());
            // Only labels asking for `Tint::showing` that are enabled and have a symbol get the
            // coverage-based tint.
            if (m_tint == Tint::showing && group == QPalette::Active && !m_symbol.isEmpty())
                tint = ControlColors::thinSymbol(tint, widget->palette(), coverage(m_symbol, m_size, widget->devicePixelRatioF()));
            label->setPixmap(m_symbol.isEmpty() ? QPixmap() : pixmap(m_symbol, m_size, tint, widget->devicePixelRatioF()));
        }
    }

    QString m_symbol;
    qreal m_size;
    Tint m_tint;
};

void follow(QWidget* widget, const QString& symbol, qreal size, Tint tint)
{
    // Looks up an existing follower by object name among the widget's direct children. Attaching
    // again then replaces the symbol instead of adding another filter.
    if (auto* existing = widget->findChild<SymbolFollower*>(QStringLiteral("symbolFollower"), Qt::FindDirectChildrenOnly))
        existing->setSymbol(widget, symbol, size, tint);
    else
        new SymbolFollower(widget, symbol, size, tint);
}

} // namespace

void attach(QAbstractButton* button, const QString& symbol)
{
    // Buttons never use the 16: their icon comes from `icon()` and carries every size it draws.
    follow(button, symbol, 16, Tint::asGiven);
}

void attach(QLabel* label, const QString& symbol, qreal size, Tint tint)
{
    follow(label, symbol, size, tint);
}

} // namespace vantorel::Symbol
