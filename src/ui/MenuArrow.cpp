/*
 * Gives tool buttons that only open a menu a down arrow at the trailing edge, centred vertically,
 * in place of the base style's own indicator. A private proxy style over the current application
 * style clears the menu feature before drawing the face, so the base style draws no indicator. It
 * then narrows the label by the arrow's width plus gap, draws the arrow in the rect that arrowRect
 * computes, and widens the size hint by the same amount. A single style instance is shared by
 * every button passed to apply; it is created on first use and parented to the application.
 */
#include "ui/MenuArrow.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolButton>

namespace vantorel {

namespace {

// True for a button that has a menu but no separate menu part (not MenuButtonPopup), so its whole
// face opens the menu.
bool opensMenuOnly(const QStyleOptionToolButton& tool)
{
    return (tool.features & QStyleOptionToolButton::HasMenu) && !(tool.features & QStyleOptionToolButton::MenuButtonPopup);
}

class MenuArrowStyle : public QProxyStyle {
public:
    MenuArrowStyle()
        : QProxyStyle(QApplication::style()->name())
    {
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override
    {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        // Split buttons and every other control keep the base style's drawing unchanged.
        if (control != CC_ToolButton || !tool || !opensMenuOnly(*tool)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The face and label without the style's own arrow, the label kept clear of ours.
        QStyleOptionToolButton face = *tool;
        // With HasMenu cleared, the base style leaves out its own small indicator.
        face.features &= ~QStyleOptionToolButton::HasMenu;
        QProxyStyle::drawComplexControl(control, &face, painter, widget);
        QStyleOption arrow = *tool;
        arrow.rect = MenuArrow::arrowRect(tool->rect);
        // Going through proxy() lets an enclosing style draw the arrow primitive.
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        // The check reads the widget's menu and popup mode, not the option's features, because
        // drawComplexControl has already cleared HasMenu from the option it passes down.
        if (element == CE_ToolButtonLabel) {
            if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
                tool && widget && qobject_cast<const QToolButton*>(widget)
                && static_cast<const QToolButton*>(widget)->menu()
                && static_cast<const QToolButton*>(widget)->popupMode() != QToolButton::MenuButtonPopup) {
                QStyleOptionToolButton label = *tool;
                // With width 7 and gap 6, the label loses 13 px at its right, the same room
                // sizeFromContents adds.
                label.rect.setRight(label.rect.right() - MenuArrow::width - MenuArrow::gap);
                QProxyStyle::drawControl(element, &label, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
        const QWidget* widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_ToolButton) {
            const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            // Adds the 13 px the label gives up, so the text keeps its natural width.
            if (tool && opensMenuOnly(*tool)) size.rwidth() += MenuArrow::width + MenuArrow::gap;
        }
        return size;
    }
};

MenuArrowStyle* menuArrowStyle()
{
    // The QPointer goes null if the style is destroyed, so a later call builds a fresh one.
    static QPointer<MenuArrowStyle> style;
    if (!style) {
        style = new MenuArrowStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QRect MenuArrow::arrowRect(const QRect& face)
{
    // Example: a face of QRect(0, 0, 100, 24) has right 99 and centre y 11, which gives x = 99 - 7
    // - 6 = 86 and y = 11 - 3 = 8, a 7×7 square.
    return QRect(face.right() - width - gap, face.center().y() - width / 2, width, width);
}

void MenuArrow::apply(QToolButton* button)
{
    // Only this button gets the style; other widgets keep the application's.
    button->setStyle(menuArrowStyle());
}

} // namespace vantorel
