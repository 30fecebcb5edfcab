#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QRectF>

class QLabel;

class QPainter;
class QWidget;

namespace vantorel {

// The states of the desktop the kit draws from. The application keeps it in step with the
// desktop's settings; the kit itself reads nothing.
class KitEnvironment : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY increasedContrastChanged)
public:
    // One per process, like the application's palette and style it sits beside: every component
    // of the kit draws from the same state, and the composition root alone writes it.
    static KitEnvironment& standard();

    bool increasedContrast() const { return m_increasedContrast; }
    void setIncreasedContrast(bool on);

signals:
    void increasedContrastChanged(bool on);

private:
    using QObject::QObject;
    bool m_increasedContrast = false;
};

// Text styles, colours and shapes shared by the kit's components. Sizes follow the desktop's own
// UI font: the body style is that font, the others are scaled from it.
namespace KitLook {

enum class TextStyle { body, callout, caption, headline, title2, title3 };

QFont font(TextStyle style, const QFont& base = QFont());
void setFont(QWidget* widget, TextStyle style, QFont::Weight weight = QFont::Normal);

// Secondary text: the palette's placeholder colour, which follows light and dark palettes.
QColor secondary(const QPalette& palette);
// The hairline between rows and around groups, before the border opacity.
QColor separator(const QPalette& palette);
// The fill of grouped content, a step away from the window colour.
QColor controlBackground(const QPalette& palette);
// The opacity of borders drawn in the separator colour.
qreal borderOpacity(bool increasedContrast);

// A rounded rectangle filled with the control background and stroked inside its edge.
void paintGroupShape(QPainter& painter, const QRectF& rect, qreal radius, const QPalette& palette,
    bool increasedContrast);
// Makes `widget` draw its text in the secondary colour.
void makeSecondary(QWidget* widget);
// The red of destructive actions and of error lines: the system red on a light palette, a lighter
// red on a dark one, where the system red on a button's grey reads at about 2.5:1.
QColor destructive(const QPalette& palette);
// Draws `widget`'s `role` in the destructive red (faded while disabled), again whenever the
// palette turns light or dark.
void makeDestructive(QWidget* widget, QPalette::ColorRole role = QPalette::WindowText);
// A wrapping label for text that may come from outside: shown as written, never as markup.
QLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent);

} // namespace KitLook

} // namespace vantorel
