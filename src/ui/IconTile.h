/*
 * Declares a tile widget that holds a symbol name, a colour and a size. The symbol's point size
 * and the corner radius are both derived from that size.
 */
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace vantorel {

// A white symbol on a coloured rounded square.
class IconTile : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal defaultSize = 30;

    IconTile(QString symbol, QColor color, qreal size = defaultSize, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    const QColor& color() const { return m_color; }
    void setSymbol(const QString& symbol, const QColor& color);

    // Both scale with the size. At the default of 30, the symbol is 14.4 points and the corners
    // have a radius of 7.2 pixels.
    qreal symbolPointSize() const { return 0.48 * m_size; }
    qreal cornerRadius() const { return 0.24 * m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QColor m_color;
    qreal m_size;
};

} // namespace vantorel
