/*
 * Finds check boxes and radio buttons whose drawn box or mark blends into what is around it. `of`
 * gathers the enabled, fully shown ones. It takes a picture of the window with each control as it
 * stands, then another with each one flipped, and hands both pictures to `measure`. `measure`
 * finds the box through the style (`indicator`) and the background through `surface`. Findings
 * from both pictures go into one ControlContrast, and the controls are flipped back at the end.
 */
#include "support/ControlContrast.h"

#include "support/FullyShown.h"
#include "support/PixelContrast.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QRegion>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QWidget>

namespace vantorel::test {

namespace {

// The box of a check box or radio button, in the window's pixels.
QRect indicator(QAbstractButton* button, QWidget* window)
{
    // The option is filled with this button's text and icon, so the style places the indicator as
    // it would for this button.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const auto element = qobject_cast<QRadioButton*>(button) ? QStyle::SE_RadioButtonIndicator
                                                             : QStyle::SE_CheckBoxIndicator;
    const QRect box = button->style()->subElementRect(element, &option, button);
    // subElementRect answers in the button's coordinates; shifting by the button's position in the
    // window puts the box in the picture's pixels.
    return box.translated(button->mapTo(window, QPoint()));
}

// The colour most pixels three pixels out from `box` show.
QRgb surface(const QImage& picture, const QRect& box)
{
    const QRect ring = box.adjusted(-3, -3, 3, 3);
    // Taking away the ring shrunk by one leaves a frame one pixel wide. For a box at
    // (10,10)-(25,25), that frame runs along (7,7)-(28,28).
    return commonest(picture, QRegion(ring) - QRegion(ring.adjusted(1, 1, -1, -1)));
}

void measure(const QImage& picture, QAbstractButton* button, QWidget* window, ControlContrast& result)
{
    const QRect box = indicator(button, window);
    const QString name = button->objectName().isEmpty() ? button->text().left(40) : button->objectName();
    const QString state = button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    const QRgb around = surface(picture, box);
    // Across the middle of each side: two pixels out, the edge, and a pixel in.
    const struct {
        const char* side;
        QPoint from;
        QPoint inwards;
    } sides[] = {
        { "left", QPoint(box.left(), box.center().y()), QPoint(1, 0) },
        { "right", QPoint(box.right(), box.center().y()), QPoint(-1, 0) },
        { "top", QPoint(box.center().x(), box.top()), QPoint(0, 1) },
        { "bottom", QPoint(box.center().x(), box.bottom()), QPoint(0, -1) },
    };
    for (const auto& side : sides) {
        double strongest = 1;
        // For a left side at x = 10, the steps visit x = 8, 9, 10 and 11. Points off the picture
        // are skipped, so a side with no pixel on the picture keeps 1 and is reported as faint.
        for (int step = -2; step <= 1; ++step) {
            const QPoint at = side.from + side.inwards * step;
            if (picture.rect().contains(at))
                strongest = std::max(strongest, pixelContrast(picture.pixel(at), around));
        }
        // Each side under 3:1 adds its own line, so one control can add up to four lines per
        // picture, plus one for its mark.
        if (strongest < 3.0)
            result.faint.append(QStringLiteral("%1 (%2): %3 edge %4:1 on %5")
                                    .arg(name, state, QString::fromLatin1(side.side))
                                    .arg(strongest, 0, 'f', 2)
                                    .arg(QColor(around).name()));
    }
    if (!button->isChecked()) return;
    // The mark, in the middle half of the box, against the fill near a corner.
    const QRgb fill = picture.pixel(box.left() + box.width() / 5, box.top() + box.height() / 5);
    double mark = 1;
    // For a 16-pixel box whose left is 10, the scan covers x = 14 to 21, away from the border. The
    // fill is read at x = 13, inside the box near its top-left corner.
    for (int y = box.top() + box.height() / 4; y <= box.bottom() - box.height() / 4; ++y)
        for (int x = box.left() + box.width() / 4; x <= box.right() - box.width() / 4; ++x)
            mark = std::max(mark, pixelContrast(picture.pixel(x, y), fill));
    if (mark < 3.0)
        result.faint.append(QStringLiteral("%1 (on): mark %2:1 on %3")
                                .arg(name)
                                .arg(mark, 0, 'f', 2)
                                .arg(QColor(fill).name()));
}

} // namespace

ControlContrast ControlContrast::of(QWidget* window)
{
    ControlContrast result;
    // Measured with no focus ring beside them.
    if (QWidget* focused = window->focusWidget()) focused->clearFocus();
    QList<QAbstractButton*> controls;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if ((qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) && button->isEnabled()
            && fullyShown(button))
            controls.append(button);
    // The first pass measures the controls as they are. The second flips each one first, so every
    // control is measured both on and off, and its mark once. Names go into `measured` only in the
    // first pass, so each name appears once.
    for (const bool turned : { false, true }) {
        for (QAbstractButton* button : std::as_const(controls)) {
            // Blocking the button's signals keeps the flip from reaching the window's own
            // handlers.
            const QSignalBlocker blocked(button);
            if (turned) button->setChecked(!button->isChecked());
        }
        const QImage shown = picture(window);
        for (QAbstractButton* button : std::as_const(controls)) {
            if (!turned)
                result.measured.append(
                    button->objectName().isEmpty() ? button->text().left(40) : button->objectName());
            measure(shown, button, window, result);
        }
    }
    // Each control is flipped back, again with its signals blocked, so it ends in the state it had
    // when `of` was called.
    for (QAbstractButton* button : std::as_const(controls)) {
        const QSignalBlocker blocked(button);
        button->setChecked(!button->isChecked());
    }
    QApplication::processEvents();
    return result;
}

} // namespace vantorel::test
