#pragma once

#include <QColor>
#include <QPushButton>

namespace vantorel {

// A button that shows one colour as a swatch; pressing it is the caller's cue to offer a colour
// dialog.
class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(const QString& name, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::black;
};

} // namespace vantorel
