#include "ui/KitStyle.h"

#include "ui/ColorContrast.h"
#include "ui/ControlColors.h"
#include "ui/FocusRing.h"
#include "ui/KitLook.h"
#include "ui/PillButton.h"
#include "ui/SelectedLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusFrame>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegion>
#include <QStyleOption>
#include <QTextEdit>

namespace vantorel {

namespace {

// A check box or radio button: its edge (or, when on, its fill) and its mark.
void drawIndicator(const QStyleOption* option, QPainter* painter, bool round)
{
    const QPalette& palette = option->palette;
    const bool on = option->state & (QStyle::State_On | QStyle::State_NoChange);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A control that cannot be used shows faint, as its label does.
    if (!(option->state & QStyle::State_Enabled)) painter->setOpacity(0.4);
    const qreal side = std::min(option->rect.width(), option->rect.height());
    const QRectF box = QRectF(QPointF(), QSizeF(side, side))
                           .translated(option->rect.x() + (option->rect.width() - side) / 2,
                               option->rect.y() + (option->rect.height() - side) / 2);
    const QColor fill = on ? ControlColors::accent(palette) : KitLook::controlBackground(palette);
    const QColor edge
        = on ? fill : ControlColors::edge(palette, KitEnvironment::standard().increasedContrast());
    // The edge line lies inside the box; a round one a little wider, as a circle's thin line
    // covers no pixel whole.
    const qreal line = round ? 1.5 : 1;
    const QRectF inner = box.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath shape;
    if (round)
        shape.addEllipse(inner);
    else
        shape.addRoundedRect(inner, 3, 3);
    painter->fillPath(shape, fill);
    painter->setPen(QPen(edge, line));
    painter->drawPath(shape);
    // Pressed: a shade towards the text colour, over what the state shows.
    if (option->state & QStyle::State_Sunken) {
        QColor shade = palette.color(QPalette::WindowText);
        shade.setAlphaF(0.15f);
        painter->fillPath(shape, shade);
    }
    if (on) {
        const QColor mark = ControlColors::mark(palette, fill);
        const qreal stroke = std::max(1.5, side / 7);
        painter->setPen(QPen(mark, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        const auto at = [&box](qreal x, qreal y) {
            return QPointF(box.x() + x * box.width(), box.y() + y * box.height());
        };
        if (option->state & QStyle::State_NoChange) {
            painter->drawLine(at(0.28, 0.5), at(0.72, 0.5));
        } else if (round) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(mark);
            painter->drawEllipse(box.center(), side * 0.2, side * 0.2);
        } else {
            const QPointF check[] = { at(0.26, 0.52), at(0.43, 0.7), at(0.75, 0.3) };
            painter->drawPolyline(check, 3);
        }
    }
    painter->restore();
}

// The middle of the focus ring's line, in the frame, and the radius of its corners.
struct FocusRingShape {
    QRectF middle;
    qreal radius = 0;
};

FocusRingShape focusRingShape(const QStyleOption* option, const QWidget* widget)
{
    // The ring follows the control's outline at a gap: a capsule round a capsule.
    const auto* frame = qobject_cast<const QFocusFrame*>(widget);
    const auto* button = frame ? qobject_cast<const QAbstractButton*>(frame->widget()) : nullptr;
    // Where the frame reaches past what holds it (a control at the edge of a window or of a
    // scrolled area), the ring is drawn inside, on the control's own edge, rather than cut off.
    QRect area = option->rect;
    if (frame && frame->parentWidget())
        area &= QRect(frame->mapFrom(frame->parentWidget(), QPoint()), frame->parentWidget()->size());
    constexpr qreal half = KitStyle::focusWidth / 2.0;
    const QRectF middle = QRectF(area).adjusted(half, half, -half, -half);
    const qreal radius
        = button && PillButton::isApplied(button) ? middle.height() / 2 : std::min(6.0, middle.height() / 2);
    return { middle, radius };
}

QRegion roundedRegion(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, std::max(0.0, radius), std::max(0.0, radius));
    return QRegion(path.toFillPolygon().toPolygon());
}

// The colour to give a style for the filled part of a slider's groove: styles draw that part
// lighter or deeper than the colour they are given, so it is drawn, a hundredth of the way further
// from the window at a time, until the whole fill shows at the graphic contrast on the window and
// in grouped content.
QColor sliderFill(const QStyle* style, const QPalette& palette, QPalette::ColorGroup group)
{
    static QHash<QString, QColor> found;
    QString key = QString::number(quintptr(style)) + QString::number(int(group));
    for (const auto role : { QPalette::Highlight, QPalette::Window, QPalette::Base })
        key += palette.color(group, role).name(QColor::HexArgb);
    if (const auto known = found.constFind(key); known != found.cend()) return *known;
    if (found.size() > 64) found.clear();

    const QColor accent = palette.color(group, QPalette::Highlight);
    const QColor grounds[] = { palette.color(group, QPalette::Window), palette.color(group, QPalette::Base) };
    const ThemeRGB away = themeRGB(grounds[0]).luminance() > 0.5 ? ThemeRGB {} : ThemeRGB { 1, 1, 1 };
    constexpr QSize size(120, 24);
    QStyleOptionSlider option;
    option.rect = QRect(QPoint(), size);
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = option.sliderValue = 100;
    option.subControls = QStyle::SC_SliderGroove;
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    if (group == QPalette::Active) option.state |= QStyle::State_Active;
    option.palette = palette;
    option.palette.setCurrentColorGroup(group);
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, nullptr);
    QColor fill = accent;
    for (int step = 0; step <= 100; ++step) {
        fill = qColor(themeRGB(accent).mixed(away, step / 100.0));
        option.palette.setColor(group, QPalette::Highlight, fill);
        QImage picture(size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(grounds[0]);
        {
            QPainter painter(&picture);
            style->drawComplexControl(QStyle::CC_Slider, &option, &painter, nullptr);
        }
        // The rows the fill paints, inside its outline: its lighter and deeper rows alike, in the
        // groove's first half (the fill reaches where the handle would be).
        const int across = groove.left() + groove.width() / 4;
        int first = groove.bottom();
        int last = groove.top();
        for (int y = groove.top(); y <= groove.bottom(); ++y)
            if (picture.pixelColor(across, y).rgb() != grounds[0].rgb()) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
        if (last - first >= 2) {
            ++first;
            --last;
        }
        bool shows = true;
        for (int y = first; shows && y <= last; ++y)
            for (int x = groove.left() + 4; shows && x <= groove.center().x(); ++x)
                for (const QColor& ground : grounds)
                    shows = shows && contrast(picture.pixelColor(x, y), ground) >= ControlColors::graphicContrast;
        if (shows) break;
    }
    return found.insert(key, fill).value();
}

// A selected row's fill and text as deep or light as its text needs (SelectedLook::selection):
// the palette's own selection is often a mid blue that white text reads on at about 3.5:1.
void showSelection(QPalette& palette)
{
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        const SelectedLook::Face face = SelectedLook::selection(palette, group);
        palette.setColor(group, QPalette::Highlight, face.button);
        palette.setColor(group, QPalette::HighlightedText, face.text);
    }
}

} // namespace

KitStyle::KitStyle(const QString& base)
    : QProxyStyle(base)
{
}

void KitStyle::install()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QApplication::setStyle(new KitStyle(QApplication::style()->name()));
    new FocusRing(qApp);
}

void KitStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // A desktop's placeholder is often its text at half strength: 4:1 on white.
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        KitLook::makeReadablePlaceholder(widget);
}

void KitStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        drawIndicator(option, painter, false);
        return;
    case PE_IndicatorRadioButton:
        drawIndicator(option, painter, true);
        return;
    case PE_FrameFocusRect:
        // A button's focus is the ring round the whole control; the style's own mark round its
        // label would show it twice. The current item of a list keeps its mark.
        if (qobject_cast<const QAbstractButton*>(widget)) return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void KitStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (option->state & State_Selected) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            QStyleOptionViewItem shown = *item;
            showSelection(shown.palette);
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem shown = *item;
            showSelection(shown.palette);
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
    }
    if (element != CE_FocusFrame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const FocusRingShape ring = focusRingShape(option, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ControlColors::accent(option->palette), focusWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(ring.middle, ring.radius, ring.radius);
    painter->restore();
}

void KitStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* slider = control == CC_Slider ? qstyleoption_cast<const QStyleOptionSlider*>(option) : nullptr;
    if (!slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The filled part of the groove, drawn in the accent, tells the value: it must show.
    QStyleOptionSlider shown = *slider;
    for (const auto group : { QPalette::Active, QPalette::Inactive })
        shown.palette.setColor(group, QPalette::Highlight, sliderFill(baseStyle(), slider->palette, group));
    QProxyStyle::drawComplexControl(control, &shown, painter, widget);
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) return focusGap + focusWidth;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int KitStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    // Above the control: the ring shows round a control that paints its whole rectangle and more.
    if (hint == SH_FocusFrame_AboveWidget) return true;
    // The frame shows only the ring's line, round ends and all (with a pixel to spare for its
    // smoothed edges): the style's own mask is a square band, which cuts a capsule's ends off.
    if (hint == SH_FocusFrame_Mask) {
        auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData);
        if (!mask || !option) return false;
        const FocusRingShape ring = focusRingShape(option, widget);
        constexpr qreal reach = focusWidth / 2.0 + 1;
        mask->region = roundedRegion(ring.middle.adjusted(-reach, -reach, reach, reach), ring.radius + reach)
            - roundedRegion(ring.middle.adjusted(reach, reach, -reach, -reach), ring.radius - reach);
        return true;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace vantorel
