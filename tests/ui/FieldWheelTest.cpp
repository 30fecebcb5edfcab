/*
 * Checks that the wheel over a form field scrolls the enclosing scroll area, leaving the field's
 * value and focus alone, until the field has keyboard focus, when the field takes the wheel
 * instead. Each case builds a window with a focused spin box above a scroll area holding the field
 * and a tall spacer. It then sends one synthetic wheel notch before and after focusing the field,
 * comparing the field's value and the scroll bar. `FieldWheel::install` must run before any event
 * is sent, since the behaviour comes from what it installs.
 */
#include "ui/FieldWheel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// One notch of the wheel, turned towards the user, over the middle of `target`.
void wheelDown(QWidget* target)
{
    // The centre in the field's own coordinates, so the event lands on the field and not its
    // border.
    const QPointF at = QRectF(target->rect()).center();
    // An angle delta of −120 on the y axis is one standard notch towards the user, which scrolls
    // down; the pixel delta is left empty.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // Delivered synchronously, so the results can be checked on the next line, and it passes
    // application-wide event filters first.
    QApplication::sendEvent(target, &event);
}

TEST(FieldWheelTest, TheWheelScrollsTheFormUntilTheFieldHasTheFocus)
{
    FieldWheel::install();
    FieldWheel::install(); // a second call adds no second filter
    // `make` builds a fresh field for each window; `value` reads what a wheel step would change,
    // as a QVariant so every kind compares the same way.
    struct Case {
        const char* kind;
        std::function<QWidget*()> make;
        std::function<QVariant(QWidget*)> value;
    };
    const Case cases[] = {
        { "spin box",
            [] {
                auto* box = new QSpinBox;
                box->setRange(0, 100);
                // Mid-range, so a step in either direction changes the value the test compares.
                box->setValue(50);
                return box;
            },
            [](QWidget* w) { return QVariant(static_cast<QSpinBox*>(w)->value()); } },
        { "decimal spin box",
            [] {
                auto* box = new QDoubleSpinBox;
                box->setRange(0, 100);
                box->setValue(50);
                return box;
            },
            [](QWidget* w) { return QVariant(static_cast<QDoubleSpinBox*>(w)->value()); } },
        { "time field",
            [] {
                auto* edit = new QTimeEdit(QTime(9, 0));
                edit->setDisplayFormat(QStringLiteral("HH:mm"));
                return edit;
            },
            [](QWidget* w) { return QVariant(static_cast<QTimeEdit*>(w)->time()); } },
        { "date and time field",
            [] { return new QDateTimeEdit(QDateTime(QDate(2026, 12, 14), QTime(9, 0))); },
            [](QWidget* w) { return QVariant(static_cast<QDateTimeEdit*>(w)->dateTime()); } },
        { "combo box",
            [] {
                auto* combo = new QComboBox;
                combo->addItems({ QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") });
                // Index 1 of three, so a step either way changes the index.
                combo->setCurrentIndex(1);
                return combo;
            },
            [](QWidget* w) { return QVariant(static_cast<QComboBox*>(w)->currentIndex()); } },
        { "editable combo box",
            [] {
                auto* combo = new QComboBox;
                combo->setEditable(true);
                combo->addItems({ QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") });
                combo->setCurrentIndex(1);
                return combo;
            },
            [](QWidget* w) { return QVariant(static_cast<QComboBox*>(w)->currentIndex()); } },
        { "slider",
            [] {
                auto* slider = new QSlider(Qt::Horizontal);
                slider->setRange(0, 100);
                slider->setValue(50);
                return slider;
            },
            [](QWidget* w) { return QVariant(static_cast<QSlider*>(w)->value()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        // This spin box holds the focus at the start, so the field begins without it.
        auto* other = new QSpinBox;
        outer->addWidget(other);
        auto* area = new QScrollArea;
        outer->addWidget(area);
        auto* form = new QWidget;
        auto* layout = new QVBoxLayout(form);
        QWidget* field = c.make();
        layout->addWidget(field);
        // Makes the form far taller than the 300-pixel window, so the scroll area has room to
        // scroll down.
        layout->addSpacing(2000);
        area->setWidget(form);
        window.resize(300, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        // Focus is only given inside an active window; without this the focus checks below would
        // not hold.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QApplication::processEvents();
        const QVariant before = c.value(field);
        QScrollBar* bar = area->verticalScrollBar();
        // The form starts at its top, so any scrolling shows as a value above 0.
        ASSERT_EQ(bar->value(), 0);

        // Without the focus: the form scrolls, the value stays and the field does not take the focus.
        wheelDown(field);
        EXPECT_EQ(c.value(field), before);
        EXPECT_GT(bar->value(), 0);
        // Qt gives focus on a wheel turn to widgets whose focus policy includes the wheel; this
        // confirms that does not happen here.
        EXPECT_FALSE(field->hasFocus());

        // With the focus: the field takes the wheel and the form stays.
        bar->setValue(0);
        field->setFocus();
        QApplication::processEvents();
        // Without the focus the second half would test nothing, so the case stops here.
        ASSERT_TRUE(field->hasFocus());
        wheelDown(field);
        EXPECT_NE(c.value(field), before);
        EXPECT_EQ(bar->value(), 0);
    }
}

} // namespace
} // namespace vantorel
