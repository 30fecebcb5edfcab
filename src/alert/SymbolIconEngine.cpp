#include "alert/SymbolIconEngine.h"

#include "alert/SymbolImage.h"

#include <QPainter>

namespace vantorel {

namespace {

// A handful of sizes per icon in practice; a bound all the same.
constexpr qsizetype keptDrawings = 16;

} // namespace

SymbolIconEngine::SymbolIconEngine(QString symbol, QColor tint)
    : m_symbol(std::move(symbol))
    , m_tint(tint)
{
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

// `size` is in device pixels, as QIcon asks.
QPixmap SymbolIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    const int side = qMin(size.width(), size.height());
    if (side <= 0 || scale <= 0) return {};
    const quint64 key = (quint64(side) << 32) | (quint64(qRound(scale * 100)) << 8) | quint64(mode);
    if (const auto found = m_drawn.constFind(key); found != m_drawn.cend()) return *found;
    QColor tint = m_tint;
    // A disabled symbol is the same shape, faded.
    if (mode == QIcon::Disabled) tint.setAlphaF(tint.alphaF() * 0.4f);
    QPixmap drawn = SymbolImage::pixmap(m_symbol, qMax(1, qRound(side / scale)), tint, scale);
    if (m_drawn.size() >= keptDrawings) m_drawn.clear();
    m_drawn.insert(key, drawn);
    return drawn;
}

QIconEngine* SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(*this);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("vantorel-symbol");
}

} // namespace vantorel
