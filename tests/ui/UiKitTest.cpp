/*
 * Tests the kit's widgets and helpers. Most tests build a widget, show it and pump events so its
 * layout settles, then check geometry, palette roles, text formats or drawn pixels. Tests that
 * change the application palette or KitEnvironment's increased-contrast flag set them back at the
 * end, so later tests start from the defaults. The inset group tests use wrappedRows to make rows
 * of varying height and MoveWatch, an event filter, to record which rows were moved or resized
 * while the group was rearranged or resized.
 */
#include "ui/EdgeFade.h"
#include "ui/Heading.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/NativeActionRow.h"
#include "ui/NativeEditor.h"
#include "ui/NativeWeekdayPicker.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"
#include "support/KitPalette.h"
#include "support/PixelContrast.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

struct WeekCase {
    const char* locale;
    QList<int> days;
};

TEST(NativeWeekdayPickerTest, DaysFollowTheFirstDayOfTheLocalesWeek)
{
    // Germany's week starts on Monday (2), the United States' on Sunday (1) and Egypt's on
    // Saturday (7).
    const WeekCase cases[] = {
        { "de_DE", { 2, 3, 4, 5, 6, 7, 1 } },
        { "en_US", { 1, 2, 3, 4, 5, 6, 7 } },
        { "ar_EG", { 7, 1, 2, 3, 4, 5, 6 } },
    };
    for (const WeekCase& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(NativeWeekdayPicker::days(locale), c.days) << c.locale;
        NativeWeekdayPicker picker;
        picker.setLocale(locale);
        // The first toggle in the grid is the first day of the week, with its short name.
        auto* first = picker.findChild<QWidget*>(QStringLiteral("daysGrid"))->layout()->itemAt(0)->widget();
        auto* button = qobject_cast<QPushButton*>(first);
        ASSERT_NE(button, nullptr);
        const int day = c.days.first();
        EXPECT_EQ(button->property("weekday").toInt(), day) << c.locale;
        // Qt numbers Monday 1 to Sunday 7, so the kit's Sunday 1 becomes 7 and each other day
        // drops by one, for example Monday 2 becomes 1.
        const int qtDay = day == 1 ? 7 : day - 1;
        EXPECT_EQ(button->text(), locale.standaloneDayName(qtDay, QLocale::ShortFormat)) << c.locale;
        EXPECT_EQ(button->accessibleName(), locale.standaloneDayName(qtDay, QLocale::LongFormat)) << c.locale;
    }
}

TEST(NativeWeekdayPickerTest, TogglesWriteOnlyTheirOwnDayAndKeepForeignValues)
{
    NativeWeekdayPicker picker;
    picker.setLocale(QLocale(QStringLiteral("en_US")));
    // 0 and 8 are outside the week's 1 to 7; the toggles must leave them in the selection.
    picker.setSelection({ 0, 2, 8 });
    // The spy is made after the first setSelection, so it counts only later emissions.
    QSignalSpy changed(&picker, &NativeWeekdayPicker::selectionChanged);
    EXPECT_TRUE(picker.toggle(2)->isChecked());
    EXPECT_FALSE(picker.toggle(3)->isChecked());

    // Clicking Wednesday (4) adds it and keeps 0, 2 and 8; clicking Monday (2) below removes only
    // 2.
    picker.toggle(4)->click();
    EXPECT_EQ(picker.selection(), (QSet<int> { 0, 2, 4, 8 }));
    picker.toggle(2)->click();
    EXPECT_EQ(picker.selection(), (QSet<int> { 0, 4, 8 }));
    EXPECT_EQ(changed.count(), 2);
    // Setting a selection from outside does not count as the user's change.
    picker.setSelection({ 4, 4 });
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(picker.toggle(4)->isChecked());
    EXPECT_EQ(picker.accessibleName(), QStringLiteral("Days of the week"));
}

TEST(NativeWeekdayPickerTest, AsManyDaysShareALineAsTheWidthAllows)
{
    NativeWeekdayPicker picker;
    picker.resize(600, 200);
    picker.show();
    QApplication::processEvents();
    EXPECT_EQ(picker.columns(), 7);
    // 177 pixels: three cells of 52 plus two gaps of 8 make 172, leaving 5 to spare, so the picker
    // must settle on three columns.
    picker.resize(52 * 3 + 8 * 2 + 5, 200);
    QApplication::processEvents();
    EXPECT_EQ(picker.columns(), 3);
    EXPECT_GE(picker.toggle(1)->width(), NativeWeekdayPicker::minimumCellWidth);
}

TEST(SetupRowTest, RowsKeepTheirHeightPaddingAndWrapTheirSubtitle)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // std::nullopt gives a row without a subtitle. The bool argument goes with the margins checked
    // below: 14, 8 for the rows made with true and 0, 2 for the one made with false.
    auto* bare = new SetupRow(QStringLiteral("bell"), Qt::green, QStringLiteral("Title only"), std::nullopt, true, nullptr);
    auto* longer = new SetupRow(QStringLiteral("bell"), Qt::green, QStringLiteral("Title"),
        QStringLiteral("A long subtitle that has to wrap onto several lines because the row is narrow, "
                       "and it is never cut off at the bottom."),
        true, new QPushButton(QStringLiteral("Go")));
    auto* standalone = new SetupRow(QStringLiteral("Form row"), QStringLiteral("sub"), false, nullptr, nullptr);
    layout->addWidget(bare);
    layout->addWidget(longer);
    layout->addWidget(standalone);
    layout->addStretch();
    window.resize(320, 600);
    window.show();
    // Processing events lets the 320-pixel-wide layout settle, so the subtitle's wrapped height is
    // known.
    QApplication::processEvents();

    EXPECT_FALSE(bare->subtitle().has_value());
    EXPECT_TRUE(bare->findChild<QLabel*>(QStringLiteral("subtitle"))->isHidden());
    EXPECT_GE(bare->height(), 44);
    auto* subtitle = longer->findChild<QLabel*>(QStringLiteral("subtitle"));
    // More than two line heights means the subtitle wrapped onto at least three lines and was not
    // cut off.
    EXPECT_GT(subtitle->height(), subtitle->fontMetrics().height() * 2);
    EXPECT_GT(longer->height(), bare->height());
    EXPECT_EQ(bare->layout()->contentsMargins(), QMargins(14, 8, 14, 8));
    EXPECT_EQ(standalone->layout()->contentsMargins(), QMargins(0, 2, 0, 2));
    ASSERT_NE(longer->tile(), nullptr);
    // The tile has IconTile's default 30×30 size.
    EXPECT_EQ(longer->tile()->size(), QSize(30, 30));
}

TEST(KitTextTest, OutsideTextIsShownLiterally)
{
    // These strings carry markup and a bare ampersand; every label must use Qt::PlainText so each
    // string is shown exactly as given.
    const QString hostile[] = { QStringLiteral("<b>x</b>"), QStringLiteral("<img src=file:///etc/passwd>"),
        QStringLiteral("a & b") };
    for (const QString& text : hostile) {
        SetupRow row(text, text, true, nullptr, nullptr);
        auto* title = row.findChild<QLabel*>(QStringLiteral("title"));
        EXPECT_EQ(title->textFormat(), Qt::PlainText);
        EXPECT_EQ(title->text(), text);
        EXPECT_EQ(row.findChild<QLabel*>(QStringLiteral("subtitle"))->textFormat(), Qt::PlainText);
        Heading heading(text);
        EXPECT_EQ(heading.textFormat(), Qt::PlainText);
        NativeEditor editor(text);
        EXPECT_EQ(editor.title(), text);
    }
    // actionText doubles each ampersand so an action shows it literally rather than as a mnemonic:
    // "R&D & more" becomes "R&&D && more".
    EXPECT_EQ(ShortcutHint::actionText(QStringLiteral("R&D & more")), QStringLiteral("R&&D && more"));
}

TEST(KitLookTest, TheDestructiveRedFollowsLightAndDarkPalettesAndFadesWhenDisabled)
{
    // The application palette is saved here and set back at the end of the test.
    const QPalette before = QApplication::palette();
    QLabel label;
    QPushButton button;
    KitLook::makeDestructive(&label);
    // For the button, the destructive red goes into ButtonText; for the label, the test reads
    // WindowText.
    KitLook::makeDestructive(&button, QPalette::ButtonText);
    // The application's palette changes under widgets already made, and changes back.
    const struct {
        const char* name;
        QPalette palette;
    } cases[] = { { "light", test::KitPalette::light() }, { "dark", test::KitPalette::dark() },
        { "light again", test::KitPalette::light() } };
    QList<QColor> reds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.palette);
        // Processing events delivers the palette change to widgets that already exist before their
        // colours are read.
        QApplication::processEvents();
        const QColor red = KitLook::destructive(c.palette);
        reds.append(red);
        EXPECT_EQ(label.palette().color(QPalette::Active, QPalette::WindowText), red);
        EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText),
            KitLook::destructive(c.palette, QPalette::ButtonText));
        const QColor disabled = button.palette().color(QPalette::Disabled, QPalette::ButtonText);
        // The disabled red has the same RGB as the active one but less than half its opacity.
        EXPECT_EQ(disabled.rgb(), KitLook::destructive(c.palette, QPalette::ButtonText).rgb());
        EXPECT_LT(disabled.alphaF(), 0.5);
        // Only the red role is the widget's own: the rest follows the palette.
        EXPECT_EQ(label.palette().color(QPalette::Window), c.palette.color(QPalette::Window));
    }
    // The first and third cases both use the light palette, so their reds must match, while the
    // dark one must differ.
    EXPECT_NE(reds[0], reds[1]) << "a dark palette has a red of its own";
    EXPECT_EQ(reds[0], reds[2]);
    QApplication::setPalette(before);
}

// Captions, error lines, warnings and a destructive button's title, each as its widget draws it
// after the scheme changed under it: 4.5:1 on the window, on grouped content and, for a button,
// on the button, in the hue it was given.
TEST(KitLookTest, SmallTextReadsOnWhatItIsDrawnOnInEveryScheme)
{
    const QPalette before = QApplication::palette();
    QLabel caption;
    KitLook::makeSecondary(&caption);
    QLabel error;
    KitLook::makeDestructive(&error);
    QLabel warning;
    KitLook::makeCaution(&warning);
    QPushButton remove;
    KitLook::makeDestructive(&remove, QPalette::ButtonText);
    const struct {
        const char* name;
        QWidget* widget;
        QPalette::ColorRole role;
        // The hue it keeps; none for grey.
        std::optional<int> hue;
    } texts[] = {
        { "caption", &caption, QPalette::WindowText, std::nullopt },
        { "error line", &error, QPalette::WindowText, QColor(0xff, 0x3b, 0x30).hue() },
        { "warning", &warning, QPalette::WindowText, QColor(0xff, 0x95, 0x00).hue() },
        { "destructive button", &remove, QPalette::ButtonText, QColor(0xff, 0x3b, 0x30).hue() },
    };
    for (const auto& scheme : test::KitPalette::schemes()) {
        // The contrast flag is set before the palette, so each widget recomputes its colour for
        // the scheme's contrast setting.
        KitEnvironment::standard().setIncreasedContrast(scheme.increasedContrast);
        QApplication::setPalette(scheme.palette);
        QApplication::processEvents();
        for (const auto& text : texts) {
            SCOPED_TRACE(std::string(text.name) + ", " + scheme.name);
            const QColor ink = text.widget->palette().color(QPalette::Active, text.role);
            // The ink must be fully opaque, because the ratio below is measured from its colour
            // alone.
            EXPECT_EQ(ink.alpha(), 255);
            QList<QPalette::ColorRole> grounds { QPalette::Window, QPalette::Base };
            // Only button text is also checked against the Button role; every text is checked
            // against Window and Base.
            if (text.role == QPalette::ButtonText) grounds.append(QPalette::Button);
            for (const QPalette::ColorRole ground : grounds) {
                const QColor behind = scheme.palette.color(ground);
                const double ratio = contrast(ink, behind);
                EXPECT_GE(ratio, KitLook::textContrast) << ink.name().toStdString() << " on " << behind.name().toStdString();
            }
            if (text.hue) {
                // The hue must stay within 2 degrees of the reference red or orange. The caption
                // has no hue to keep, since it is grey.
                EXPECT_NEAR(ink.hue(), *text.hue, 2) << ink.name().toStdString();
            }
        }
    }
    // The contrast flag goes back to off, so later tests draw with normal contrast.
    KitEnvironment::standard().setIncreasedContrast(false);
    QApplication::setPalette(before);
}

TEST(KitTextTest, HintsWriteTheShortcutTheDesktopsWay)
{
    // hint appends the key sequence's text in parentheses after the label.
    EXPECT_EQ(ShortcutHint::hint(QStringLiteral("Today"), QKeySequence(Qt::CTRL | Qt::Key_1)),
        QStringLiteral("Today (Ctrl+1)"));
    EXPECT_EQ(ShortcutHint::hint(QStringLiteral("Settings"), QKeySequence(Qt::CTRL | Qt::Key_Comma)),
        QStringLiteral("Settings (Ctrl+,)"));
}

TEST(KitTextTest, HeadingsAreHeadersForAssistiveTechnology)
{
    Heading heading(QStringLiteral("Coming up"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&heading);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Coming up"));
    EXPECT_TRUE(heading.font().bold());
}

TEST(IconTileTest, SymbolAndCornerScaleWithTheSize)
{
    IconTile tile(QStringLiteral("bell"), Qt::red);
    // The numbers scale with the side: at the default 30, the symbol is 0.48 × 30 = 14.4 points
    // and the corner 0.24 × 30 = 7.2; at 50, the corner is 0.24 × 50 = 12.
    EXPECT_DOUBLE_EQ(tile.symbolPointSize(), 14.4);
    EXPECT_DOUBLE_EQ(tile.cornerRadius(), 7.2);
    EXPECT_EQ(tile.size(), QSize(30, 30));
    IconTile big(QStringLiteral("bell"), Qt::red, 50);
    EXPECT_DOUBLE_EQ(big.cornerRadius(), 12);
    // Our own symbols exist for every name the application draws with.
    for (const char* name : { "pause.fill", "bell.badge.fill", "bell.badge", "pause.circle", "pause", "play.fill",
             "arrow.clockwise", "gearshape", "plus", "magnifyingglass", "xmark.circle.fill", "sun.max", "calendar",
             "checklist", "person.crop.circle", "bell", "cup.and.saucer", "calendar.badge.clock",
             "calendar.badge.exclamationmark", "at", "person.crop.circle.badge.plus", "link", "square.and.arrow.down",
             "chevron.right", "cloud.fill" })
        EXPECT_FALSE(Symbol::pixmap(QString::fromLatin1(name), 16, Qt::black).isNull()) << name;
    // A name holding a path component such as "../" must yield a null pixmap.
    EXPECT_TRUE(Symbol::pixmap(QStringLiteral("../bell"), 16, Qt::black).isNull());
    // Each look is drawn once and handed out again; another size, tint or scale is its own.
    const QPixmap bell = Symbol::pixmap(QStringLiteral("bell"), 16, Qt::black, 2);
    // An equal cacheKey means the second call returned the same pixmap as the first; each
    // differing size, tint, scale or name must give a different one.
    EXPECT_EQ(Symbol::pixmap(QStringLiteral("bell"), 16, Qt::black, 2).cacheKey(), bell.cacheKey());
    for (const QPixmap& other : { Symbol::pixmap(QStringLiteral("bell"), 20, Qt::black, 2),
             Symbol::pixmap(QStringLiteral("bell"), 16, Qt::red, 2),
             Symbol::pixmap(QStringLiteral("bell"), 16, Qt::black, 1),
             Symbol::pixmap(QStringLiteral("trash"), 16, Qt::black, 2) })
        EXPECT_NE(other.cacheKey(), bell.cacheKey());
    // A scale of 2 gives a pixmap with device pixel ratio 2.
    EXPECT_EQ(bell.devicePixelRatio(), 2);
}

TEST(NativeActionRowTest, ButtonsStackWhenTheyDoNotFitSideBySide)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new NativeActionRow;
    auto* join = new QPushButton(QStringLiteral("Join meeting"));
    auto* details = new QPushButton(QStringLiteral("Details"));
    PillButton::apply(join);
    PillButton::apply(details);
    row->addItem(join);
    row->addItem(details);
    layout->addWidget(row, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    // The row's width is the two pills' ideal widths plus an 8-pixel gap.
    const int needed = join->sizeHint().width() + 8 + details->sizeHint().width();
    EXPECT_EQ(row->rowWidth(), needed);

    // 40 pixels to spare keeps the pills on one line; the resize to 10 pixels short below makes
    // them stack with an 8-pixel gap.
    window.resize(needed + 40, 200);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(join->y(), details->y());
    EXPECT_EQ(details->x(), join->x() + join->width() + 8);

    window.resize(needed - 10, 200);
    QApplication::processEvents();
    EXPECT_EQ(join->x(), details->x());
    EXPECT_EQ(details->y(), join->y() + join->height() + 8);
    // Pills keep their ideal size.
    EXPECT_EQ(join->size(), join->sizeHint());
    EXPECT_TRUE(PillButton::isApplied(join));
}

TEST(EdgeFadeTest, OpaqueBandFollowsTheHeight)
{
    struct Case {
        qreal height, top, bottom;
    };
    // The expected stops fit top = min(18 / height, 0.4) and bottom = max(1 − 28 / height, 0.6):
    // at 100, 0.18 and 0.72; at 50, 0.36 and 0.6. At 20, 1, 0 and negative heights both limits
    // apply, giving 0.4 and 0.6.
    const Case cases[] = { { 100, 0.18, 0.72 }, { 50, 0.36, 0.6 }, { 20, 0.4, 0.6 }, { 1, 0.4, 0.6 }, { 0, 0.4, 0.6 },
        { -5, 0.4, 0.6 } };
    for (const Case& c : cases) {
        const EdgeFade::Stops s = EdgeFade::stops(c.height);
        EXPECT_NEAR(s.top, c.top, 1e-9) << c.height;
        EXPECT_NEAR(s.bottom, c.bottom, 1e-9) << c.height;
        const QGradientStops stops = EdgeFade::gradient(c.height).stops();
        // Four stops, with the first and last transparent, so the fade is clear at both ends.
        ASSERT_EQ(stops.size(), 4);
        EXPECT_EQ(stops.first().second.alpha(), 0);
        EXPECT_EQ(stops.last().second.alpha(), 0);
    }
}

TEST(InsetGroupTest, BordersTurnOpaqueWithIncreasedContrast)
{
    EXPECT_DOUBLE_EQ(KitLook::borderOpacity(false), 0.35);
    EXPECT_DOUBLE_EQ(KitLook::borderOpacity(true), 1.0);

    // The drawn border follows the environment: its pixel darkens when contrast goes up.
    InsetGroup group;
    group.resize(200, 80);
    QPalette p = group.palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    group.setPalette(p);
    // The pixel sampled is the middle of the group's top row, where its border is drawn.
    auto borderPixel = [&] { return group.grab().toImage().pixelColor(100, 0).lightness(); };
    KitEnvironment::standard().setIncreasedContrast(false);
    const int normal = borderPixel();
    KitEnvironment::standard().setIncreasedContrast(true);
    const int increased = borderPixel();
    KitEnvironment::standard().setIncreasedContrast(false);
    EXPECT_LT(increased, normal);
    // Even at normal contrast the border must be darker than the white base.
    EXPECT_LT(normal, 255);
}

namespace {

// Rows whose texts wrap, as the lists of the main window have them.
QList<QWidget*> wrappedRows(InsetGroup& group, int count)
{
    QList<QWidget*> rows;
    for (int i = 0; i < count; ++i) {
        // The subtitle is repeated i % 3 + 1 times, so rows 0 to 5 get 1, 2, 3, 1, 2, 3 copies and
        // differ in height.
        const QString subtitle
            = QStringLiteral("A subtitle long enough to wrap onto a second line or more ").repeated(i % 3 + 1);
        rows.append(new SetupRow(QStringLiteral("bell.fill"), Qt::yellow, QStringLiteral("Row %1").arg(i),
            subtitle, true, new QPushButton(QStringLiteral("Edit")), &group));
    }
    return rows;
}

// Which of the given widgets were moved or resized meanwhile.
struct MoveWatch : QObject {
    explicit MoveWatch(const QList<QWidget*>& widgets)
    {
        // Each watched widget gets this object as its event filter.
        for (QWidget* w : widgets) w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Any Move or Resize marks the widget. Returning false lets the event go on to the widget.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) moved.insert(watched);
        return false;
    }
    QSet<QObject*> moved;
};

} // namespace

// Each row has the height it asks for at the group's width, top to bottom without gaps, however
// tall the group is made: a group too short for its rows (as it is for a moment while the page
// around it grows) neither squeezes them nor moves them, and one too tall keeps the room at its foot.
TEST(InsetGroupTest, RowsKeepTheirOwnHeightsWhateverTheGroupsHeight)
{
    InsetGroup group;
    const QList<QWidget*> rows = wrappedRows(group, 6);
    group.arrangeRows(rows);
    constexpr int width = 420;
    int needed = 0;
    // needed is the sum of every row's height at width 420; the group's heightForWidth and its
    // layout's minimum must equal it exactly.
    for (QWidget* row : rows) needed += row->heightForWidth(width);
    ASSERT_EQ(group.heightForWidth(width), needed);
    ASSERT_EQ(group.layout()->totalMinimumHeightForWidth(width), needed);
    group.resize(width, needed);
    group.show();
    QApplication::processEvents();
    QList<QRect> settled;
    for (QWidget* row : rows) settled.append(row->geometry());
    int y = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(settled[i], QRect(0, y, width, rows[i]->heightForWidth(width))) << i;
        y += settled[i].height();
    }

    // The group is made half as tall, 200 taller, then its exact height. Each resize must leave
    // every row's geometry as settled, with no Move or Resize events.
    for (const int height : { needed / 2, needed + 200, needed }) {
        SCOPED_TRACE(height);
        // A fresh watch each time means moved reflects only this resize.
        MoveWatch watch(rows);
        group.resize(width, height);
        QApplication::processEvents();
        for (qsizetype i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->geometry(), settled[i]) << i;
        EXPECT_TRUE(watch.moved.isEmpty());
    }
}

// Arranging moves only the rows out of place; a row no longer listed leaves the layout hidden,
// and a new one is shown in its place.
TEST(InsetGroupTest, ArrangingMovesOnlyTheRowsOutOfPlace)
{
    InsetGroup group;
    QList<QWidget*> rows = wrappedRows(group, 5);
    group.arrangeRows(rows);
    group.resize(420, group.heightForWidth(420));
    group.show();
    QApplication::processEvents();
    const auto listed = [&] {
        QList<QWidget*> out;
        for (int i = 0; i < group.rows()->count(); ++i) out.append(group.rows()->itemAt(i)->widget());
        return out;
    };

    // The list becomes row 0, the new row, rows 1, 2 and 4. The removed row 3 had 3 % 3 + 1 = 1
    // copy of the subtitle, as does the new row (i = 0), so the two have the same height.
    QWidget* gone = rows.takeAt(3);
    QWidget* added = wrappedRows(group, 1).first();
    rows.insert(1, added);
    // Only rows in the new list are watched; the removed row is left out.
    MoveWatch watch(rows);
    group.arrangeRows(rows);
    group.resize(420, group.heightForWidth(420));
    QApplication::processEvents();
    EXPECT_EQ(listed(), rows);
    EXPECT_TRUE(added->isVisible());
    EXPECT_FALSE(gone->isVisible());
    // Above the new row nothing moved; below it, the rows down to the one that went moved.
    EXPECT_FALSE(watch.moved.contains(rows[0]));
    // rows[2] is the old row 1, pushed down by the new row. rows[4] is the old row 4: the row that
    // went and the row that came have the same height, so row 4 keeps its place.
    EXPECT_TRUE(watch.moved.contains(rows[2]));
    EXPECT_FALSE(watch.moved.contains(rows[4]));
}

// Growing or shrinking, the group draws only its foot again: what is on screen afterwards is
// what the window draws afresh.
TEST(InsetGroupTest, WhatIsOnScreenAfterTheGroupGrowsOrShrinksIsWhatItDrawsAfresh)
{
    QWidget window;
    window.resize(460, 900);
    auto* column = new QVBoxLayout(&window);
    auto* group = new InsetGroup(&window);
    column->addWidget(group);
    column->addStretch(1);
    QList<QWidget*> rows = wrappedRows(*group, 3);
    group->arrangeRows(rows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Pumping events several times lets deferred layout and paint events run before comparing.
    const auto settle = [] {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    };
    const auto onScreen = [&] {
        // This grabs what the screen shows for the window. It is compared with window.grab(),
        // which renders the window afresh.
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    settle();
    // The first comparison must already match, or the later ones would mean nothing.
    ASSERT_EQ(onScreen(), window.grab().toImage().convertToFormat(QImage::Format_RGB32));

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        { "a row added at the foot", [&] { rows.append(wrappedRows(*group, 1)); } },
        { "a row added at the top", [&] { rows.prepend(wrappedRows(*group, 1).first()); } },
        { "the last row gone", [&] { delete rows.takeLast(); } },
        { "a row in the middle gone", [&] { delete rows.takeAt(1); } },
        { "a narrower window", [&] { window.resize(380, 900); } },
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        group->arrangeRows(rows);
        settle();
        EXPECT_EQ(onScreen(), window.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
}

TEST(NativeEditorTest, TheTitleKeepsItsPaddingInsideASheet)
{
    QWidget window;
    auto* editor = new NativeEditor(QStringLiteral("New reminder"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    window.show();
    QApplication::processEvents();
    auto* title = editor->findChild<QLabel*>(QStringLiteral("editorTitle"));
    ASSERT_NE(title, nullptr);
    const QRect text = title->contentsRect().translated(title->mapTo(editor, QPoint()));
    // The title's text area must start 24 pixels in from the editor's left and 20 from its top.
    EXPECT_EQ(text.topLeft(), QPoint(24, 20));
}

TEST(NativeEditorTest, TheFormStartsUnderTheTitleWithTheRoomLeftBelowIt)
{
    NativeEditor editor(QStringLiteral("Exclude matching events"));
    auto* field = new QLabel(QStringLiteral("Field"));
    editor.content()->addWidget(field);
    editor.resize(editor.idealSize());
    editor.show();
    QApplication::processEvents();
    const QWidget* form = editor.findChild<QWidget*>(QStringLiteral("editorForm"));
    ASSERT_NE(form, nullptr);
    // This is the gap from the form's top to its first field, which must stay within 20 pixels.
    const int top = field->mapTo(&editor, QPoint(0, 0)).y() - form->mapTo(&editor, QPoint(0, 0)).y();
    EXPECT_LE(top, 16 + 4) << "an empty band above the form";
}

TEST(NativeEditorTest, SizeStaysWithinTheEditorsLimits)
{
    NativeEditor editor(QStringLiteral("New reminder"));
    EXPECT_EQ(editor.idealSize(), QSize(540, 520));
    // size clamps the ideal 540×520 to what is available. The lower limit of 480×420 holds even
    // when only 300×300 is available.
    EXPECT_EQ(NativeEditorSizing::size(editor, QSize(2000, 2000)), QSize(540, 520));
    EXPECT_EQ(NativeEditorSizing::size(editor, QSize(300, 300)), QSize(480, 420));
    // Asked for 2000×2000, the ideal size is capped at 760×900. Resizes are held between 480×420
    // and 760×900.
    NativeEditor huge(QStringLiteral("x"), 2000, 2000);
    EXPECT_EQ(huge.idealSize(), QSize(760, 900));
    huge.resize(3000, 3000);
    EXPECT_EQ(huge.size(), QSize(760, 900));
    huge.resize(100, 100);
    EXPECT_EQ(huge.size(), QSize(480, 420));
}

TEST(NativeEditorTest, ActionsSitAtTheTrailingEdge)
{
    NativeEditor editor(QStringLiteral("Edit"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* save = new QPushButton(QStringLiteral("Save"));
    editor.addAction(cancel);
    editor.addAction(save);
    editor.resize(600, 500);
    editor.show();
    QApplication::processEvents();
    const QPoint saveRight = save->mapTo(&editor, QPoint(save->width(), 0));
    // Save's right edge lies 24 pixels from the editor's right edge, and Cancel ends 8 pixels
    // before Save begins.
    EXPECT_EQ(saveRight.x(), editor.width() - 24);
    EXPECT_EQ(cancel->mapTo(&editor, QPoint(cancel->width(), 0)).x() + 8, save->mapTo(&editor, QPoint()).x());
}

} // namespace
} // namespace vantorel
