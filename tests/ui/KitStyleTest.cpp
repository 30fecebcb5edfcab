#include "OnOffControls.h"
#include "support/ControlContrast.h"
#include "support/FocusSteps.h"
#include "support/KitPalette.h"
#include "support/KitStyleInstalled.h"
#include "support/PixelContrast.h"
#include "support/ScreenshotFolder.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/KitStyle.h"
#include "ui/PillButton.h"
#include "ui/SetupRow.h"
#include "ui/SidebarList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Check boxes and radio buttons on the window and in an inset group, on and off, and a control
// of each other kind that takes keyboard focus.
class ControlsWindow : public QWidget {
public:
    ControlsWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        auto* group = new InsetGroup;
        for (const bool on : { false, true }) {
            auto* box = new QCheckBox;
            box->setObjectName(on ? QStringLiteral("groupedOn") : QStringLiteral("groupedOff"));
            box->setChecked(on);
            group->addRow(new SetupRow(QStringLiteral("A switch"), std::nullopt, true, nullptr, box));
        }
        layout->addWidget(group);
        test::addOnOffControls(layout);
        auto* partial = new QCheckBox(QStringLiteral("Some"));
        partial->setTristate(true);
        partial->setCheckState(Qt::PartiallyChecked);
        layout->addWidget(partial);
        layout->addWidget(new QPushButton(QStringLiteral("Push")));
        auto* pill = new QPushButton(QStringLiteral("Pill"));
        PillButton::apply(pill);
        layout->addWidget(pill);
        auto* tool = new QToolButton;
        tool->setText(QStringLiteral("Tool"));
        tool->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(tool);
        auto* combo = new QComboBox;
        combo->addItems({ QStringLiteral("One"), QStringLiteral("Two") });
        layout->addWidget(combo);
        layout->addWidget(new QLineEdit);
        layout->addWidget(new QSlider(Qt::Horizontal));
        resize(360, 560);
    }
};

// A field and a pill button below it, shown and active.
struct PillWindow {
    PillWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(field);
        PillButton::apply(pill);
        layout->addWidget(pill);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QPushButton* pill = new QPushButton(QStringLiteral("A pill"), &window);
};

class KitStyleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        KitEnvironment::standard().setIncreasedContrast(false);
        QApplication::setPalette(before);
    }
    const QPalette before = QApplication::palette();
};

// Made in one scheme and then switched through every other: each box's edge, on or off, shows at
// 3:1 on the window and in a group, and so does the mark of each box that is on; Tab reaches every
// control in turn, and each shows that it has the focus with a ring at 3:1 round it.
TEST_F(KitStyleTest, ControlsShowTheirEdgeStateAndFocusInEveryScheme)
{
    QApplication::setPalette(test::KitPalette::light());
    ControlsWindow window;
    window.show();
    for (const auto& scheme : test::KitPalette::schemes()) {
        SCOPED_TRACE(scheme.name);
        KitEnvironment::standard().setIncreasedContrast(scheme.increasedContrast);
        QApplication::setPalette(scheme.palette);
        const test::ControlContrast controls = test::ControlContrast::of(&window);
        EXPECT_TRUE(controls.measured.contains(QStringLiteral("groupedOff")))
            << controls.measured.join(u' ').toStdString();
        EXPECT_EQ(controls.measured.size(), 7);
        EXPECT_TRUE(controls.faint.isEmpty()) << controls.faint.join(u'\n').toStdString();
        const test::FocusSteps focus = test::FocusSteps::of(&window);
        EXPECT_EQ(focus.stops.size(), 13) << focus.stops.join(u' ').toStdString();
        EXPECT_TRUE(focus.unseen.isEmpty()) << focus.unseen.join(u'\n').toStdString();
    }
}

// A light scheme whose separators are pale: the edge of every box that is off is made deeper
// than the separator, as far as it needs to show at 3:1 on the window and in a group.
TEST_F(KitStyleTest, EdgesShowInASchemeWithPaleSeparators)
{
    const QPalette pale = test::KitPalette::paleSeparators();
    // The separator itself would not show.
    const QColor ground = pale.color(QPalette::Window);
    const QColor separator = KitLook::separator(pale);
    const double a = separator.alphaF();
    const QColor shown = QColor::fromRgbF(float(separator.redF() * a + ground.redF() * (1 - a)),
        float(separator.greenF() * a + ground.greenF() * (1 - a)), float(separator.blueF() * a + ground.blueF() * (1 - a)));
    EXPECT_LT(contrast(shown, ground), 3.0) << shown.name().toStdString();
    QApplication::setPalette(pale);
    ControlsWindow window;
    window.show();
    const test::ControlContrast controls = test::ControlContrast::of(&window);
    EXPECT_EQ(controls.measured.size(), 7) << controls.measured.join(u' ').toStdString();
    EXPECT_TRUE(controls.faint.isEmpty()) << controls.faint.join(u'\n').toStdString();
}

// The selected place of a sidebar, always on screen: its label reads at 4.5:1 on the selection and
// its symbol shows there, in every scheme the desktop turns to under the window (a palette's own
// selection is often a mid blue that white reads on at about 3.5:1).
TEST_F(KitStyleTest, ASidebarsSelectedPlaceReadsInEveryScheme)
{
    QApplication::setPalette(test::KitPalette::light());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* sidebar = new SidebarList;
    sidebar->addPlace(QStringLiteral("Today"), QStringLiteral("calendar"));
    QListWidgetItem* selected = sidebar->addPlace(QStringLiteral("Reminders"), QStringLiteral("checklist"));
    sidebar->addPlace(QStringLiteral("Settings"), QStringLiteral("gearshape"));
    sidebar->setCurrentItem(selected);
    layout->addWidget(sidebar);
    window.resize(220, 160);
    window.show();
    QApplication::setActiveWindow(&window);
    for (const auto& scheme : test::KitPalette::schemes()) {
        SCOPED_TRACE(scheme.name);
        QApplication::setPalette(scheme.palette);
        const QImage shown = test::picture(&window);
        shown.save(test::screenshotFolder() + QStringLiteral("/sidebar-selected-") + QLatin1String(scheme.name) + QStringLiteral(".png"));
        const QRect row(sidebar->viewport()->mapTo(&window, sidebar->visualItemRect(selected).topLeft()),
            sidebar->visualItemRect(selected).size());
        const QColor fill(test::commonest(shown, row));
        // The symbol sits at the leading end, the label after it.
        const int symbolEnd = row.left() + sidebar->iconSize().width() + 8;
        const test::Ink symbol = test::strongest(shown, row.adjusted(0, 0, symbolEnd - row.right(), 0), fill);
        const test::Ink label = test::strongest(shown, row.adjusted(symbolEnd - row.left(), 0, 0, 0), fill);
        EXPECT_GE(label.contrast, 4.5) << label.color.name().toStdString() << " on " << fill.name().toStdString();
        EXPECT_GE(symbol.contrast, test::markContrast) << symbol.color.name().toStdString() << " on " << fill.name().toStdString();
    }
}

// The row of a menu the pointer or the keyboard is on reads on its selection in every scheme.
TEST_F(KitStyleTest, AMenusSelectedRowReadsInEveryScheme)
{
    for (const auto& scheme : test::KitPalette::schemes()) {
        SCOPED_TRACE(scheme.name);
        QApplication::setPalette(scheme.palette);
        QMenu menu;
        menu.addAction(QStringLiteral("Snooze"));
        QAction* selected = menu.addAction(QStringLiteral("Open Calendar"));
        menu.addAction(QStringLiteral("Dismiss"));
        menu.popup(QPoint(40, 40));
        QApplication::processEvents();
        menu.setActiveAction(selected);
        const QImage shown = test::picture(&menu);
        const QRect row = menu.actionGeometry(selected);
        const QColor fill(test::commonest(shown, row));
        const test::Ink label = test::strongest(shown, row, fill);
        EXPECT_NE(fill, scheme.palette.color(QPalette::Window)) << "the row shows as selected";
        EXPECT_GE(label.contrast, 4.5) << label.color.name().toStdString() << " on " << fill.name().toStdString();
        menu.close();
    }
}

// The filled part of a slider tells its value: it shows on the window in every scheme, a scheme
// with a pale yellow selection too, in the accent's hue.
TEST_F(KitStyleTest, TheFilledPartOfASliderShowsInEveryScheme)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(60);
    layout->addWidget(slider);
    window.resize(260, 60);
    window.show();
    for (const auto& scheme : test::KitPalette::schemes()) {
        SCOPED_TRACE(scheme.name);
        QApplication::setPalette(scheme.palette);
        const QImage shown = test::picture(&window);
        shown.save(test::screenshotFolder() + QStringLiteral("/slider-") + QLatin1String(scheme.name) + QStringLiteral(".png"));
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = slider->value();
        const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        // The filled part: from the groove's start to the handle, in the groove's middle row.
        const QPoint origin = slider->mapTo(&window, QPoint());
        const QRect filled = QRect(QPoint(groove.left() + 2, groove.center().y()), QPoint(handle.left() - 2, groove.center().y()))
                                 .translated(origin);
        ASSERT_GT(filled.width(), 20);
        const QColor ground = shown.pixelColor(origin + QPoint(slider->width() / 2, 0));
        // Every pixel of it, not only its strongest: the fill itself must show.
        double weakest = 21;
        QColor faint;
        for (int x = filled.left(); x <= filled.right(); ++x)
            if (const double c = contrast(shown.pixelColor(x, filled.y()), ground); c < weakest) {
                weakest = c;
                faint = shown.pixelColor(x, filled.y());
            }
        EXPECT_GE(weakest, 3.0) << faint.name().toStdString() << " on " << ground.name().toStdString();
        // Still the accent, not black or grey.
        const int hue = scheme.palette.color(QPalette::Highlight).hsvHue();
        EXPECT_LE(std::abs(faint.hsvHue() - hue), 15) << faint.name().toStdString() << " for a hue of " << hue;
    }
}

// The placeholder of a one-line and of a longer field reads at 4.5:1 on the field in every
// scheme, also one the desktop switches to under it (a desktop's placeholder is its text at
// half strength, 4:1 on white).
TEST_F(KitStyleTest, PlaceholdersReadInEveryScheme)
{
    QApplication::setPalette(test::KitPalette::dark());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    line->setPlaceholderText(QStringLiteral("Search events and reminders"));
    auto* text = new QPlainTextEdit;
    text->setPlaceholderText(QStringLiteral("Text or pattern"));
    layout->addWidget(line);
    layout->addWidget(text);
    window.resize(320, 160);
    window.show();
    window.setFocus();
    QList<test::KitPalette::Scheme> schemes = test::KitPalette::schemes();
    schemes.append({ "light, pale separators", test::KitPalette::paleSeparators() });
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        QApplication::setPalette(scheme.palette);
        const QImage shown = test::picture(&window);
        for (QWidget* field : { static_cast<QWidget*>(line), static_cast<QWidget*>(text) }) {
            // Inside the field's frame.
            const QRect inside = QRect(field->mapTo(&window, QPoint()), field->size()).adjusted(5, 4, -5, -4);
            const QColor fill(test::commonest(shown, inside));
            const test::Ink ink = test::strongest(shown, inside, fill);
            EXPECT_GE(ink.contrast, 4.5) << field->metaObject()->className() << ": " << ink.color.name().toStdString()
                                         << " on " << fill.name().toStdString();
        }
    }
}

// The ring is for the keyboard: a click puts it away, the next Tab brings it back.
TEST_F(KitStyleTest, AClickPutsTheFocusRingAway)
{
    ControlsWindow window;
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    const auto ring = [&window] {
        auto* frame = window.findChild<QFocusFrame*>(QStringLiteral("focusRing"));
        return frame && frame->isVisible() ? frame->widget() : nullptr;
    };
    QTest::keyClick(&window, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(ring(), QApplication::focusWidget());
    auto* edit = window.findChild<QLineEdit*>();
    QTest::mouseClick(edit, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(ring(), nullptr);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_NE(ring(), nullptr);
    EXPECT_EQ(ring(), QApplication::focusWidget());
}

// Each window keeps its own mode: a click in one window leaves another where Tab was pressed
// showing its ring, and a click there puts that one away too.
TEST_F(KitStyleTest, EachWindowKeepsTheKeyboardsModeUntilAClickInIt)
{
    ControlsWindow first;
    ControlsWindow second;
    first.show();
    second.show();
    const auto ring = [] {
        auto* frame = qApp->findChild<QFocusFrame*>(QStringLiteral("focusRing"));
        if (!frame)
            for (QWidget* window : QApplication::topLevelWidgets())
                if ((frame = window->findChild<QFocusFrame*>(QStringLiteral("focusRing")))) break;
        return frame && frame->isVisible() ? frame->widget() : nullptr;
    };
    // The window shown last may take activation when the events are handled: wait for the first.
    QApplication::processEvents();
    QApplication::setActiveWindow(&first);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    QTest::keyClick(&first, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_NE(ring(), nullptr);
    QApplication::setActiveWindow(&second);
    auto* secondEdit = second.findChild<QLineEdit*>();
    QTest::mouseClick(secondEdit, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(ring(), nullptr);
    // Back in the first window by the keyboard's way between windows: its mode stands.
    QApplication::setActiveWindow(&first);
    auto* firstBox = first.findChild<QCheckBox*>(QStringLiteral("groupedOn"));
    firstBox->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(ring(), firstBox);
    QTest::mouseClick(first.findChild<QLineEdit*>(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(ring(), nullptr);
    // Neither window is in the keyboard's mode now: focus moved by other means shows no ring.
    firstBox->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(ring(), nullptr);
    QApplication::setActiveWindow(&second);
    secondEdit->setFocus(Qt::ActiveWindowFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(ring(), nullptr);
}

// Focus that did not come from the keyboard (a click, a window opening) draws nothing round a
// pill: the one ring is the keyboard's.
TEST_F(KitStyleTest, APillShowsNoRingForFocusNotFromTheKeyboard)
{
    PillWindow shown;
    QWidget& window = shown.window;
    QLineEdit* field = shown.field;
    QPushButton* pill = shown.pill;
    field->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QRect around = pill->geometry().adjusted(-4, -4, 4, 4);
    const QImage without = window.grab(around).toImage();
    pill->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), pill);
    EXPECT_EQ(window.grab(around).toImage(), without);
}

// Keyboard focus on a check box or radio button shows as the ring round it alone: nothing inside
// the control changes, its label keeps its look.
TEST_F(KitStyleTest, ACheckBoxWithKeyboardFocusShowsOnlyTheRing)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* field = new QLineEdit;
    layout->addWidget(field);
    test::addOnOffControls(layout);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    for (int stop = 1; stop < layout->count(); ++stop) {
        auto* control = layout->itemAt(stop)->widget();
        SCOPED_TRACE(control->objectName().toStdString() + qobject_cast<QAbstractButton*>(control)->text().toStdString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control);
        QApplication::processEvents();
        const QImage withFocus = control->grab().toImage();
        control->clearFocus();
        QApplication::processEvents();
        EXPECT_EQ(control->grab().toImage(), withFocus);
        control->setFocus(Qt::TabFocusReason);
    }
}

// The ring round a pill is a whole capsule: its round ends show where they curve away from the
// frame's edges, not only its straight sides.
TEST_F(KitStyleTest, TheRingRoundAPillIsWhole)
{
    PillWindow shown;
    QWidget& window = shown.window;
    QLineEdit* field = shown.field;
    QPushButton* pill = shown.pill;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pill);
    QApplication::processEvents();
    auto* frame = window.findChild<QFocusFrame*>(QStringLiteral("focusRing"));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isVisible());
    const QImage withRing = window.grab().toImage();
    pill->clearFocus();
    QApplication::processEvents();
    const QImage without = window.grab().toImage();

    // The middle of the ring's line, in the window: a capsule inside the frame.
    const QRectF ring = QRectF(frame->geometry())
                            .adjusted(KitStyle::focusWidth / 2.0, KitStyle::focusWidth / 2.0,
                                -KitStyle::focusWidth / 2.0, -KitStyle::focusWidth / 2.0);
    const qreal radius = ring.height() / 2;
    const qreal diagonal = radius / std::sqrt(2.0);
    for (const qreal side : { -1.0, 1.0 })
        for (const qreal up : { -1.0, 1.0 }) {
            const QPointF centre(side < 0 ? ring.left() + radius : ring.right() - radius, ring.center().y());
            const QPoint at = (centre + QPointF(side * diagonal, up * diagonal)).toPoint();
            SCOPED_TRACE(QStringLiteral("at %1,%2").arg(at.x()).arg(at.y()).toStdString());
            EXPECT_NE(withRing.pixel(at), without.pixel(at));
        }
}

} // namespace
} // namespace vantorel
