/*
 * Gives chosen buttons a capsule look through a shared proxy style over the current application
 * style. The style paints push and tool button panels as a rounded shape whose fill follows press,
 * check, hover and enabled state. It draws tool buttons itself as capsule, label and, with a menu,
 * a down arrow. It also drops the focus rectangle and the menu-indicator width, and sizes buttons
 * so their ends are round. apply installs the style on one button, marks it with the "pillButton"
 * property that isApplied reads, fixes its size policy and turns on the hover events the hover
 * fill needs.
 */
#include "ui/PillButton.h"

#include "ui/KitLook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace vantorel {

namespace {

// Draws the panels of push and tool buttons as capsules; the labels stay the desktop style's.
class PillStyle : public QProxyStyle {
public:
    PillStyle()
        : QProxyStyle(QApplication::style()->name())
    {
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        switch (element) {
        // All three panel kinds share the same capsule.
        case PE_PanelButtonCommand:
        case PE_PanelButtonBevel:
        case PE_PanelButtonTool:
            drawCapsule(option, painter);
            return;
        // Drawing nothing keeps a focus rectangle from appearing inside the capsule.
        case PE_FrameFocusRect:
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override
    {
        if (control == CC_ToolButton) {
            if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
                drawCapsule(option, painter);
                QStyleOptionToolButton label = *tool;
                // The label covers the button part, united with the menu part for split buttons,
                // so the label spans the whole face.
                label.rect = subControlRect(control, tool, SC_ToolButton, widget);
                if (tool->features & QStyleOptionToolButton::MenuButtonPopup)
                    label.rect = label.rect.united(subControlRect(control, tool, SC_ToolButtonMenu, widget));
                proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
                if (tool->features & QStyleOptionToolButton::HasMenu) {
                    QStyleOption arrow = *tool;
                    const int side = 7;
                    // Example: a face of QRect(0, 0, 100, 24) puts the 7 px arrow at x = 99 - 7 -
                    // 9 = 83, y = 11 - 3 = 8.
                    arrow.rect = QRect(tool->rect.right() - side - 9, tool->rect.center().y() - side / 2, side, side);
                    proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
                }
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
        const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_PushButton || type == CT_ToolButton) {
            // Height is the content plus 10, at least 26. Width adds that height, leaving room for
            // a half circle at each end. Example: a 60×16 content gives 86×26.
            const int height = qMax(contents.height() + 10, 26);
            size = QSize(contents.width() + height, height);
            if (type == CT_ToolButton) {
                const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
                // Extra room for the arrow drawn in drawComplexControl.
                if (tool && (tool->features & QStyleOptionToolButton::HasMenu)) size.rwidth() += 14;
            }
        }
        return size;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // A zero indicator width keeps the base style from reserving room for its own menu arrow.
        if (metric == PM_MenuButtonIndicator) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static void drawCapsule(const QStyleOption* option, QPainter* painter)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel border on pixel centres, so it stays crisp.
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius of half the height makes each end a full half circle.
        const qreal radius = r.height() / 2;
        QColor fill = option->palette.color(QPalette::Button);
        // Pressed or checked darkens the fill by 15% and hover lightens it by 6%. A disabled
        // button then drops to 60% opacity on top of either.
        if (option->state & (State_Sunken | State_On))
            fill = fill.darker(115);
        else if (option->state & State_MouseOver)
            fill = fill.lighter(106);
        if (!(option->state & State_Enabled)) fill.setAlphaF(0.6f);
        QPainterPath shape;
        shape.addRoundedRect(r, radius, radius);
        painter->fillPath(shape, fill);
        QColor line = KitLook::separator(option->palette);
        // The border's alpha is the separator's alpha scaled by borderOpacity plus 0.25, which
        // rises with increased contrast.
        line.setAlphaF(line.alphaF() * float(KitLook::borderOpacity(KitEnvironment::standard().increasedContrast()) + 0.25));
        painter->setPen(QPen(line, 1));
        // Keyboard focus shows as the application's ring round the capsule (`FocusRing`), and
        // only while the keyboard moves it.
        painter->drawPath(shape);
        // Restoring the painter drops the antialiasing hint and pen, so later drawing by the base
        // style is unaffected.
        painter->restore();
    }
};

PillStyle* pillStyle()
{
    // The QPointer goes null if the style is destroyed, so a later call builds a new one.
    static QPointer<PillStyle> style;
    if (!style) {
        style = new PillStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void PillButton::apply(QAbstractButton* button)
{
    button->setStyle(pillStyle());
    button->setProperty("pillButton", true);
    // A fixed policy keeps the button at the size sizeFromContents gives.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hover events are needed for State_MouseOver to reach drawCapsule.
    button->setAttribute(Qt::WA_Hover);
}

bool PillButton::isApplied(const QAbstractButton* button)
{
    return button->property("pillButton").toBool();
}

} // namespace vantorel
