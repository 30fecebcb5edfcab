#include "ui/SelectedLook.h"

#include "platform/DesktopPalette.h"
#include "support/KitPalette.h"
#include "support/PixelContrast.h"
#include "support/ScreenshotFolder.h"
#include "support/TextContrast.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QHBoxLayout>
#include <QImage>
#include <QRegion>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// The colour most of the picture is painted in: the button's face.
QColor face(const QImage& image)
{
    return QColor::fromRgb(test::commonest(image, QRegion(image.rect())));
}

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The schemes a toggle is drawn in: the kit's and the desktop's own, light and dark, and a
// high-contrast dark one.
struct Scheme {
    const char* name;
    QPalette palette;
};

QList<Scheme> schemes()
{
    return {
        { "light", test::KitPalette::light() },
        { "dark", test::KitPalette::dark() },
        { "high-contrast", test::KitPalette::highContrast(true) },
        { "the desktop's light", DesktopPalette::palette(false) },
        { "the desktop's dark", DesktopPalette::palette(true) },
    };
}

// A toggle that is on is told from one that is off by its face, not by a shade of grey, in every
// scheme, and its text stays readable on that face.
TEST(SelectedLook, AnOnToggleStandsOutInEveryScheme)
{
    for (const Scheme& c : schemes()) {
        SCOPED_TRACE(c.name);
        QWidget row;
        row.setPalette(c.palette);
        auto* layout = new QHBoxLayout(&row);
        auto* on = new QPushButton(QStringLiteral("Mon"));
        auto* off = new QPushButton(QStringLiteral("Tue"));
        for (QPushButton* b : { on, off }) {
            b->setCheckable(true);
            b->setFixedSize(80, 32);
            layout->addWidget(b);
        }
        on->setChecked(true);
        SelectedLook::apply(on);
        SelectedLook::apply(off);
        row.adjustSize();

        EXPECT_EQ(off->palette().color(QPalette::Button), c.palette.color(QPalette::Button));
        // Drawn, the two faces differ by far more than a shade.
        const QColor onFace = face(on->grab().toImage());
        const QColor offFace = face(off->grab().toImage());
        EXPECT_GT(distance(onFace, offFace), 120) << onFace.name().toStdString() << " " << offFace.name().toStdString();
        // The text of the one that is on, as drawn, reads on its face as drawn; and the face
        // stands out from the row it is on, as the edge of a control must.
        const QImage picture = row.grab().toImage();
        const QRect area(on->mapTo(&row, QPoint()), on->size());
        const test::Ink text = test::strongest(picture, area.adjusted(6, 5, -6, -5), onFace);
        EXPECT_GE(text.contrast, 4.5)
            << text.color.name().toStdString() << " on " << onFace.name().toStdString();
        const QColor ground = picture.pixelColor(1, 1);
        EXPECT_GE(contrast(onFace, ground), 3.0)
            << onFace.name().toStdString() << " on " << ground.name().toStdString();
        EXPECT_TRUE(row.grab().save(
            test::screenshotFolder() + QStringLiteral("/selected-toggle-") + QLatin1String(c.name) + QStringLiteral(".png")));
    }
}

// A toggle in a sheet that holds the keyboard's focus is the sheet's default button while it does,
// and the style draws a default button's face towards the accent, lighter in a dark scheme: its
// text still reads there.
TEST(SelectedLook, AnOnToggleHoldingTheFocusInASheetStillReads)
{
    for (const Scheme& c : schemes()) {
        SCOPED_TRACE(c.name);
        QDialog sheet;
        sheet.setPalette(c.palette);
        auto* layout = new QHBoxLayout(&sheet);
        auto* on = new QPushButton(QStringLiteral("Mon"));
        on->setCheckable(true);
        on->setFixedSize(80, 32);
        layout->addWidget(on);
        on->setChecked(true);
        SelectedLook::apply(on);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        on->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(on->hasFocus());
        ASSERT_TRUE(on->isDefault());

        const QImage picture = test::picture(&sheet);
        const QRect area(on->mapTo(&sheet, QPoint()), on->size());
        const QColor onFace = face(picture.copy(area));
        const test::Ink text = test::strongest(picture, area.adjusted(6, 5, -6, -5), onFace);
        EXPECT_GE(text.contrast, 4.5)
            << text.color.name().toStdString() << " on " << onFace.name().toStdString();
    }
}

// The look follows the toggle and its scheme: switched off, set with its signals blocked, or the
// window going dark.
TEST(SelectedLook, FollowsTheStateAndTheScheme)
{
    QWidget row;
    row.setPalette(test::KitPalette::light());
    auto* toggle = new QPushButton(QStringLiteral("Wed"), &row);
    toggle->setCheckable(true);
    SelectedLook::apply(toggle);
    const auto button = [toggle] { return toggle->palette().color(QPalette::Button); };
    EXPECT_EQ(button(), test::KitPalette::light().color(QPalette::Button));

    const auto onFace = [toggle](const QPalette& palette) {
        return SelectedLook::onFace(palette, QPalette::Active, toggle->style());
    };
    toggle->setChecked(true);
    EXPECT_EQ(button(), onFace(test::KitPalette::light()).button);

    row.setPalette(test::KitPalette::dark());
    QApplication::processEvents();
    EXPECT_EQ(button(), onFace(test::KitPalette::dark()).button);
    EXPECT_EQ(toggle->palette().color(QPalette::ButtonText), onFace(test::KitPalette::dark()).text);

    {
        const QSignalBlocker block(toggle);
        toggle->setChecked(false);
    }
    SelectedLook::refresh(toggle);
    EXPECT_EQ(button(), test::KitPalette::dark().color(QPalette::Button));
    EXPECT_EQ(toggle->palette().color(QPalette::ButtonText), test::KitPalette::dark().color(QPalette::ButtonText));
}

// A row of toggles, on and off, in a window of their own.
struct ToggleRow {
    ToggleRow()
    {
        auto* layout = new QHBoxLayout(&window);
        auto* row = new QWidget;
        auto* toggles = new QHBoxLayout(row);
        for (const bool checked : { true, false }) {
            auto* push = new QPushButton(checked ? QStringLiteral("Mon") : QStringLiteral("Tue"));
            auto* tool = new QToolButton;
            tool->setText(checked ? QStringLiteral("Upcoming") : QStringLiteral("Filtered"));
            for (QAbstractButton* b : { static_cast<QAbstractButton*>(push), static_cast<QAbstractButton*>(tool) }) {
                b->setCheckable(true);
                b->setChecked(checked);
                b->setFixedSize(90, 32);
                SelectedLook::apply(b);
                toggles->addWidget(b);
                buttons.append(b);
            }
        }
        layout->addWidget(row);
        window.show();
        QApplication::processEvents();
    }
    QWidget window;
    QList<QAbstractButton*> buttons;
};

// A platform theme hands the new palette to each class of control before their window hears of
// it: the toggles hold the new palette while the row around them still has the old one, and the
// window's own change, later, changes nothing of theirs. On and off, each takes the look of the
// palette it is given: as drawn, it is the look of a toggle made in that palette.
TEST(SelectedLook, FollowsAPaletteGivenToItsClassBeforeItsWindow)
{
    const QPalette before = QApplication::palette();
    for (const auto& change : test::KitPalette::switches()) {
        SCOPED_TRACE(change.name);
        QApplication::setPalette(change.from);
        ToggleRow switched;
        QApplication::setPalette(change.to, "QAbstractButton");
        QApplication::setPalette(change.to);
        const QImage shown = test::picture(&switched.window);
        ToggleRow made;
        const QImage wanted = test::picture(&made.window);
        ASSERT_EQ(shown.size(), wanted.size());
        for (int i = 0; i < made.buttons.size(); ++i) {
            const QRect area(made.buttons[i]->mapTo(&made.window, QPoint()), made.buttons[i]->size());
            EXPECT_EQ(shown.copy(area), wanted.copy(area))
                << made.buttons[i]->text().toStdString() << " shows " << face(shown.copy(area)).name().toStdString()
                << ", not " << face(wanted.copy(area)).name().toStdString();
        }
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace vantorel
