#include "ui/SelectedLook.h"

#include "ui/ColorContrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <optional>

namespace vantorel::SelectedLook {

namespace {

// Repaints its button when the palette it inherits changes (light, dark, high contrast).
class PaletteFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
            || event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange)
            refresh(static_cast<QAbstractButton*>(watched));
        return false;
    }
};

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

Face find(const QPalette& palette, QPalette::ColorGroup group, const QStyle* style)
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
            // The text reads on the face as drawn with the focus and without it.
            const QColor faces[] = { drawnFace(style, palette, group, button, false),
                drawnFace(style, palette, group, button, true) };
            const auto all = [&faces](const QColor& other, double minimum) {
                return std::ranges::all_of(
                    faces, [&](const QColor& face) { return contrast(face, other) >= minimum; });
            };
            if (!all(text, ThemeRGB::textContrast)) continue;
            if (all(window, 3) && all(base, 3)) return { button, text };
            // The text reads but the edge does not show: kept in case no text colour gives both.
            if (!readsOnly) readsOnly = Face { button, text };
            break;
        }
    }
    return readsOnly.value_or(Face { accent, accentText });
}

} // namespace

Face onFace(const QPalette& palette, QPalette::ColorGroup group, const QStyle* style)
{
    // Every toggle of a window asks the same: found once for each palette and style.
    static QHash<QString, Face> found;
    QString key = QString::number(quintptr(style)) + QString::number(int(group));
    for (const auto role :
        { QPalette::Highlight, QPalette::HighlightedText, QPalette::Window, QPalette::Base })
        key += palette.color(group, role).name(QColor::HexArgb);
    if (const auto known = found.constFind(key); known != found.cend()) return *known;
    if (found.size() > 64) found.clear();
    return found.insert(key, find(palette, group, style)).value();
}

void refresh(QAbstractButton* button)
{
    const QWidget* parent = button->parentWidget();
    const QPalette base = parent ? parent->palette() : QApplication::palette(button);
    QPalette wanted = button->palette();
    const bool on = button->isChecked();
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        // A disabled toggle keeps the palette's faint accent: it asks nothing of the user.
        const Face face = !on
            ? Face { base.color(group, QPalette::Button), base.color(group, QPalette::ButtonText) }
            : group == QPalette::Disabled
            ? Face { base.color(group, QPalette::Highlight), base.color(group, QPalette::HighlightedText) }
            : onFace(base, group, button->style());
        wanted.setColor(group, QPalette::Button, face.button);
        wanted.setColor(group, QPalette::ButtonText, face.text);
    }
    // Only a change is set: setting the palette sends the event that brings us here.
    bool changed = false;
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        for (const auto role : { QPalette::Button, QPalette::ButtonText })
            changed = changed || wanted.color(group, role) != button->palette().color(group, role);
    if (changed) button->setPalette(wanted);
}

void apply(QAbstractButton* button)
{
    button->installEventFilter(new PaletteFollower(button));
    QObject::connect(button, &QAbstractButton::toggled, button, [button] { refresh(button); });
    refresh(button);
}

} // namespace vantorel::SelectedLook
