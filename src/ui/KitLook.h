#pragma once

#include "engine/ThemeRGB.h"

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

// Small text reads at this contrast or more on what it is drawn on (WCAG AA).
inline constexpr double textContrast = ThemeRGB::textContrast;
// `color` as small text in `role` shows on the window and in grouped content (and, for a
// button's text, on the button): deepened or lightened, keeping its hue, just as far as it needs
// to read at textContrast on each. Opaque.
QColor readableText(const QColor& color, const QPalette& palette, QPalette::ColorRole role = QPalette::WindowText);

// Secondary text: the palette's placeholder colour, which follows light and dark palettes, as
// deep or light as small text needs (a desktop's placeholder is often its text at half strength).
QColor secondary(const QPalette& palette);
// Placeholder text of a field, made from the palette's placeholder colour as secondary text is.
// A field drawn without a base of its own (in a capsule) shows the application's base behind it.
QColor placeholder(const QPalette& palette);
// Makes the field `widget` draw its placeholder in `placeholder`, again whenever the palette changes.
void makeReadablePlaceholder(QWidget* widget);
// The hairline between rows and around groups, before the border opacity.
QColor separator(const QPalette& palette);
// The fill of grouped content, a step away from the window colour.
QColor controlBackground(const QPalette& palette);
// The opacity of borders drawn in the separator colour.
qreal borderOpacity(bool increasedContrast);

// A rounded rectangle filled with the control background and stroked inside its edge.
void paintGroupShape(QPainter& painter, const QRectF& rect, qreal radius, const QPalette& palette,
    bool increasedContrast);
// Makes `widget` draw its text in the secondary colour, again whenever the palette changes.
void makeSecondary(QWidget* widget);
// The red of destructive actions and of error lines: the system red on a light palette, a lighter
// red on a dark one, where the system red on a button's grey reads at about 2.5:1; each as deep
// or light as small text in `role` needs.
QColor destructive(const QPalette& palette, QPalette::ColorRole role = QPalette::WindowText);
// Draws `widget`'s `role` in the destructive red (faded while disabled), again whenever the
// palette turns light or dark.
void makeDestructive(QWidget* widget, QPalette::ColorRole role = QPalette::WindowText);
// The orange of warnings that do not stop anything (a schedule that never alerts, a theme that
// does not read), as deep or light as small text needs.
QColor caution(const QPalette& palette);
// Draws `widget`'s text in the caution orange, again whenever the palette changes.
void makeCaution(QWidget* widget);
// The states a symbol beside a row tells: all is well (green), or something wants a look (orange).
enum class State { success, caution };
// The colour of a symbol telling `state`, as deep or light as it needs to show
// (ControlColors::stateSymbol).
QColor stateSymbol(State state, const QPalette& palette);
// Draws `widget`'s symbol (in its text colour) in the colour of `state`, again whenever the
// palette changes.
void makeStateSymbol(QWidget* widget, State state);
// The accent as the colour of a quiet button's title, as deep or light as small text needs.
QColor accent(const QPalette& palette, QPalette::ColorRole role = QPalette::ButtonText);
// Draws `widget`'s `role` in the accent (faded while disabled), again whenever the palette changes.
void makeAccent(QWidget* widget, QPalette::ColorRole role = QPalette::ButtonText);
// A wrapping label for text that may come from outside: shown as written, never as markup.
QLabel* plainLabel(const QString& text, TextStyle style, QWidget* parent);

} // namespace KitLook

} // namespace vantorel
