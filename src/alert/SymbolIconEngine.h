#pragma once

#include <QColor>
#include <QHash>
#include <QIconEngine>
#include <QString>

namespace vantorel {

// A symbol drawn on demand at the size and scale it is shown at, each drawing kept for the
// next paint. Menus and buttons ask for one or two sizes: drawing every size up front cost a
// menu rebuild dozens of drawings and their memory.
class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString symbol, QColor tint);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QString m_symbol;
    QColor m_tint;
    QHash<quint64, QPixmap> m_drawn;
};

} // namespace vantorel
