#include "ui/SelectedLook.h"

#include "ui/ColorContrast.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <functional>
#include <optional>

namespace vantorel::SelectedLook {

namespace {

// Repaints its button when the palette it is given changes (light, dark, high contrast). The
// palette change comes once the button holds its new palette, whoever gave it: the application
// through the window, or a platform theme through the button's class before its window has
// heard of it. The application's own notice comes before the button holds it, and is not waited on.
class PaletteFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange
            || event->type() == QEvent::StyleChange)
            refresh(static_cast<QAbstractButton*>(watched));
        return false;
    }
};

// The bits of a palette's resolve mask that tell `role` was set, in every group.
QPalette::ResolveMask setBits(QPalette::ColorRole role)
{
    QPalette probe;
    probe.setResolveMask(0);
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        probe.setColor(group, role, Qt::black);
    return probe.resolveMask();
}

// The face `style` draws for a pressed-in button of colour `button`: styles lighten, shade and
// blend the colour they are given. `asDefault`: as the default button of its window, which a
// toggle in a dialog is while it holds the focus, and which styles draw towards the accent.
QColor drawnFace(const QStyle* style, const QPalette& palette, QPalette::ColorGroup group,
    const QColor& button, bool asDefault)
{
    constexpr QSize size(40, 28);
    QStyleOptionButton option;
    option.rect = QRect(QPoint(), size);
    option.state = QStyle::State_Enabled | QStyle::State_On | QStyle::State_Raised;
    if (group == QPalette::Active) option.state |= QStyle::State_Active;
    if (asDefault) {
        option.state |= QStyle::State_HasFocus;
        option.features |= QStyleOptionButton::DefaultButton;
    }
    option.palette = palette;
    option.palette.setCurrentColorGroup(group);
    option.palette.setColor(group, QPalette::Button, button);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(palette.color(group, QPalette::Window));
    {
        QPainter painter(&picture);
        style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, nullptr);
    }
    return picture.pixelColor(size.width() / 2, size.height() / 2);
}

// `from` moved `share` of the way to `to`.
QColor toward(const QColor& from, const QColor& to, double share)
{
    return qColor(themeRGB(from).mixed(themeRGB(to), share));
}

// The colours `fill` shows as, once drawn: every one must carry the text and stand out.
using Drawn = std::function<QList<QColor>(const QColor& fill)>;

Face find(const QPalette& palette, QPalette::ColorGroup group, double textAim, const Drawn& drawn)
{
    const QColor accent = palette.color(group, QPalette::Highlight);
    const QColor window = palette.color(group, QPalette::Window);
    const QColor base = palette.color(group, QPalette::Base);
    const QColor accentText = palette.color(group, QPalette::HighlightedText);
    // The other text: the deeper of the two surfaces under light accent text, the paler under
    // dark accent text.
    const bool lightText = themeRGB(accentText).luminance() > 0.5;
    const QColor surfaceText = (themeRGB(window).luminance() < themeRGB(base).luminance()) == lightText ? window : base;
    std::optional<Face> readsOnly;
    for (const QColor& text : { accentText, surfaceText }) {
        // Away from the text, a hundredth at a time, until the text reads on the face.
        const QColor away = themeRGB(text).luminance() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
        for (int step = 0; step <= 100; ++step) {
            const QColor button = toward(accent, away, step / 100.0);
            const QList<QColor> faces = drawn(button);
            const auto all = [&faces](const QColor& other, double minimum) {
                return std::ranges::all_of(
                    faces, [&](const QColor& face) { return contrast(face, other) >= minimum; });
            };
            if (!all(text, textAim)) continue;
            if (all(window, 3) && all(base, 3)) return { button, text };
            // The text reads but the edge does not show: kept in case no text colour gives both.
            if (!readsOnly) readsOnly = Face { button, text };
            break;
        }
    }
    return readsOnly.value_or(Face { accent, accentText });
}

// Every toggle and row of a window asks the same: found once for each palette and style.
Face remembered(
    const QPalette& palette, QPalette::ColorGroup group, const QStyle* style, double textAim, const Drawn& drawn)
{
    static QHash<QString, Face> found;
    QString key = QString::number(quintptr(style)) + QString::number(int(group));
    for (const auto role :
        { QPalette::Highlight, QPalette::HighlightedText, QPalette::Window, QPalette::Base })
        key += palette.color(group, role).name(QColor::HexArgb);
    if (const auto known = found.constFind(key); known != found.cend()) return *known;
    if (found.size() > 64) found.clear();
    return found.insert(key, find(palette, group, textAim, drawn)).value();
}

} // namespace

Face onFace(const QPalette& palette, QPalette::ColorGroup group, const QStyle* style)
{
    // The text reads on the face as drawn with the focus and without it.
    return remembered(palette, group, style, ThemeRGB::textContrast, [&](const QColor& button) {
        return QList<QColor> { drawnFace(style, palette, group, button, false),
            drawnFace(style, palette, group, button, true) };
    });
}

Face selection(const QPalette& palette, QPalette::ColorGroup group)
{
    // A list drawn straight on its window (a sidebar) has no base of its own: the window is behind.
    QPalette shown = palette;
    const QBrush base = palette.brush(group, QPalette::Base);
    if (base.style() == Qt::NoBrush || base.color().alpha() < 255)
        shown.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    // A row's label is drawn in the regular weight, and smoothing leaves its strongest pixel up to
    // a quarter short of its colour, dark letters on a pale fill the most: its colour aims that far
    // above what text needs.
    constexpr double rowTextAim = ThemeRGB::textContrast / 0.75;
    return remembered(shown, group, nullptr, rowTextAim,
        [](const QColor& fill) { return QList<QColor> { fill }; });
}

void refresh(QAbstractButton* button)
{
    // Made from the palette the button holds, never its parent's: a platform theme gives a
    // button's class its palette before the window hears of it.
    const QPalette given = button->palette();
    const QPalette::ResolveMask ours = setBits(QPalette::Button) | setBits(QPalette::ButtonText);
    QPalette wanted = given;
    if (!button->isChecked()) {
        // Off: the button's colours are what it inherits, and follow it without us.
        wanted.setResolveMask(given.resolveMask() & ~ours);
    } else {
        for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            // A disabled toggle keeps the palette's faint accent: it asks nothing of the user.
            const Face face = group == QPalette::Disabled
                ? Face { given.color(group, QPalette::Highlight), given.color(group, QPalette::HighlightedText) }
                : onFace(given, group, button->style());
            wanted.setColor(group, QPalette::Button, face.button);
            wanted.setColor(group, QPalette::ButtonText, face.text);
        }
    }
    // Only a change is set: setting the palette sends the event that brings us here.
    if (wanted == given && wanted.resolveMask() == given.resolveMask()) return;
    button->setPalette(wanted);
}

void apply(QAbstractButton* button)
{
    button->installEventFilter(new PaletteFollower(button));
    QObject::connect(button, &QAbstractButton::toggled, button, [button] { refresh(button); });
    refresh(button);
}

} // namespace vantorel::SelectedLook
