/*
 * Checks the chime pane against the fixture's defaults file. A fresh install shows built-in values
 * and writes nothing. Each control writes only its own key, typed, and only when the user acts.
 * The note text and the enabled states follow values written from elsewhere. Odd stored values are
 * shown without being rewritten. An emptied day list stays empty. Stored weekday numbers do not
 * depend on the locale. The helpers build independent panes over the same fixture objects, make a
 * combo choice the way a user does, and reread the file through a new UserDefaults.
 */
#include "ChimeFixture.h"
#include "SettingsFixture.h"
#include "settings/ChimeSchedulesView.h"
#include "settings/ChimeSettings.h"
#include "ui/NativeActionRow.h"
#include "ui/NativeWeekdayPicker.h"
#include "support/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Expected note when breaks and work hours are both on but the day list is empty or start equals
// end, as the NoteAndEnabledStates table shows.
const QString warning = QStringLiteral("Choose at least one day and different start and end times.");
// Expected note when the end hour is earlier than the start hour, for example 22 to 6.
const QString overnight = QStringLiteral("Ends the following day.");

class ChimePaneTest : public ChimeFixture {
public:
    // Each call builds a new pane over the same fixture objects, so a test can compare a second
    // pane with the first after reopening the file.
    std::unique_ptr<ChimeSettings> pane()
    {
        return std::make_unique<ChimeSettings>(*chimes, *notifications, defaults.get(), clock, handoff);
    }

    static QVariantList list(std::initializer_list<QVariant> values) { return QVariantList(values); }
    static QSet<int> selected(const ChimeSettings& p) { return p.dayPicker()->selection(); }

    // setCurrentIndex alone does not emit activated in Qt, and activated is the signal a user
    // choice sends; emitting it here is what the write expectations depend on.
    static void pick(QComboBox* picker, int index)
    {
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }

    // The stored value as a fresh process reads it, with its type.
    QVariant stored(QLatin1StringView key) const
    {
        // FreshInstallation relies on an absent key coming back as an invalid QVariant.
        UserDefaults fresh(path());
        return fresh.object(key);
    }
};

// Defaults are breaks off, 60 minutes, work hours on from 09:00 to 18:00, and days 2 to 6 (Monday
// to Friday, with 1 as Sunday); every control below breaks stays disabled until breaks are on.
TEST_F(ChimePaneTest, FreshInstallation)
{
    auto p = pane();
    EXPECT_FALSE(named<QCheckBox>(p, "breaksEnabled")->isChecked());
    EXPECT_EQ(named<QComboBox>(p, "breakMinutes")->currentText(), QStringLiteral("60 minutes"));
    EXPECT_FALSE(named<QComboBox>(p, "breakMinutes")->isEnabledTo(p.get()));
    EXPECT_TRUE(p->workHoursSwitch()->isChecked());
    EXPECT_FALSE(p->workHoursSwitch()->isEnabledTo(p.get()));
    EXPECT_EQ(p->fromPicker()->currentText(), QStringLiteral("09:00"));
    EXPECT_EQ(p->untilPicker()->currentText(), QStringLiteral("18:00"));
    EXPECT_FALSE(named<NativeActionRow>(p, "workHoursRow")->isEnabledTo(p.get()));
    EXPECT_EQ(selected(*p), (QSet<int> { 2, 3, 4, 5, 6 }));
    EXPECT_FALSE(p->dayPicker()->isEnabledTo(p.get()));
    EXPECT_EQ(p->note(), QString());
    EXPECT_EQ(p->schedules()->rowCount(), 0);
    EXPECT_EQ(writes->count(), 0);
    p->show();
    // Showing the pane must not store the defaults it displays, so none of the six keys below
    // exist in the file.
    EXPECT_EQ(writes->count(), 0) << "showing writes nothing";
    for (const auto key : { SettingsKeys::breaksEnabled, SettingsKeys::breakMinutes, SettingsKeys::workHoursEnabled,
             SettingsKeys::workStart, SettingsKeys::workEnd, SettingsKeys::workdays })
        EXPECT_FALSE(stored(key).isValid());
}

// Each control writes its own key, with its type, only when the user uses it.
TEST_F(ChimePaneTest, EachControlWritesItsKey)
{
    auto p = pane();
    named<QCheckBox>(p, "breaksEnabled")->click();
    EXPECT_EQ(stored(SettingsKeys::breaksEnabled), QVariant(true));
    EXPECT_TRUE(named<QComboBox>(p, "breakMinutes")->isEnabledTo(p.get()));
    EXPECT_TRUE(named<NativeActionRow>(p, "workHoursRow")->isEnabledTo(p.get()));

    // Index 0 of the interval picker stores 15. The hour pickers are indexed by hour, so index 22
    // stores 22 and index 6 stores 6.
    pick(named<QComboBox>(p, "breakMinutes"), 0);
    EXPECT_EQ(stored(SettingsKeys::breakMinutes), QVariant(qlonglong(15)));
    pick(p->fromPicker(), 22);
    EXPECT_EQ(stored(SettingsKeys::workStart), QVariant(qlonglong(22)));
    pick(p->untilPicker(), 6);
    EXPECT_EQ(stored(SettingsKeys::workEnd), QVariant(qlonglong(6)));
    EXPECT_EQ(p->note(), overnight);

    // Adding Saturday (7) to the default Monday to Friday writes the whole list. Its order is not
    // fixed, so it is sorted before comparing, and each element must be a LongLong.
    p->dayPicker()->toggle(7)->click();
    QVariantList days = stored(SettingsKeys::workdays).toList();
    std::sort(days.begin(), days.end(), [](const QVariant& a, const QVariant& b) { return a.toLongLong() < b.toLongLong(); });
    EXPECT_EQ(days, list({ 2LL, 3LL, 4LL, 5LL, 6LL, 7LL }));
    for (const QVariant& day : days) EXPECT_EQ(day.typeId(), QMetaType::LongLong);

    // Turning work hours off writes false, disables the row and clears the overnight note even
    // though 22 to 6 is still stored.
    p->workHoursSwitch()->click();
    EXPECT_EQ(stored(SettingsKeys::workHoursEnabled), QVariant(false));
    EXPECT_FALSE(named<NativeActionRow>(p, "workHoursRow")->isEnabledTo(p.get()));
    EXPECT_EQ(p->note(), QString());
    // Six writes, one per user action: breaks, interval, start, end, days and the work hours
    // switch.
    EXPECT_EQ(writes->count(), 6);

    // A new pane over the reopened file shows the same.
    open();
    auto again = pane();
    EXPECT_TRUE(named<QCheckBox>(again, "breaksEnabled")->isChecked());
    EXPECT_EQ(named<QComboBox>(again, "breakMinutes")->currentText(), QStringLiteral("15 minutes"));
    EXPECT_FALSE(again->workHoursSwitch()->isChecked());
    EXPECT_EQ(again->fromPicker()->currentText(), QStringLiteral("22:00"));
    EXPECT_EQ(again->untilPicker()->currentText(), QStringLiteral("06:00"));
    EXPECT_EQ(selected(*again), (QSet<int> { 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(writes->count(), 0);
}

// The note appears only when breaks and work hours are both on. An empty day list or equal hours
// give the warning, and the warning takes precedence over overnight. The interval and switch
// follow breaks; the row and day picker need both switches on.
TEST_F(ChimePaneTest, NoteAndEnabledStates)
{
    const QVariantList weekdays = list({ 2LL, 3LL, 4LL, 5LL, 6LL });
    const struct {
        const char* name;
        bool breaks, workHours;
        qint64 start, end;
        QVariantList days;
        QString note;
    } cases[] = {
        { "all off", false, true, 9, 18, weekdays, {} },
        { "day hours", true, true, 9, 18, weekdays, {} },
        { "overnight", true, true, 22, 6, weekdays, overnight },
        { "equal hours", true, true, 9, 9, weekdays, warning },
        { "no day", true, true, 9, 18, {}, warning },
        { "no day, overnight", true, true, 22, 6, {}, warning },
        { "work hours off", true, false, 9, 9, {}, {} },
        { "breaks off", false, true, 9, 9, {}, {} },
        { "both off", false, false, 22, 6, weekdays, {} },
    };
    auto p = pane();
    // One pane serves every case, so each setting has to reach it through change notification
    // rather than through construction.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written from elsewhere: the pane follows.
        defaults->setBool(SettingsKeys::breaksEnabled, c.breaks);
        defaults->setBool(SettingsKeys::workHoursEnabled, c.workHours);
        defaults->setInteger(SettingsKeys::workStart, c.start);
        defaults->setInteger(SettingsKeys::workEnd, c.end);
        defaults->setList(SettingsKeys::workdays, c.days);
        EXPECT_EQ(p->note(), c.note);
        // The icon goes with the warning only, not with the overnight note.
        EXPECT_EQ(named<QLabel>(p, "noteWarningIcon")->isVisibleTo(p.get()), c.note == warning);
        EXPECT_EQ(named<QComboBox>(p, "breakMinutes")->isEnabledTo(p.get()), c.breaks);
        EXPECT_EQ(p->workHoursSwitch()->isEnabledTo(p.get()), c.breaks);
        EXPECT_EQ(named<NativeActionRow>(p, "workHoursRow")->isEnabledTo(p.get()), c.breaks && c.workHours);
        EXPECT_EQ(p->dayPicker()->isEnabledTo(p.get()), c.breaks && c.workHours);
    }
}

// Odd stored values are shown as their readers take them, or as no choice, and never written
// back by showing them.
TEST_F(ChimePaneTest, OddStoredValuesAreShownNotRewritten)
{
    // Values the readers reject fall back to defaults. An interval of 50 and hours of 30 or -1
    // leave their picker with no choice. Text, doubles and lists holding any text give the
    // default. An empty list selects no day, and out-of-range numbers are kept as stored.
    const struct {
        const char* name;
        QLatin1StringView key;
        QVariant value;
        std::function<bool(const ChimeSettings&)> shows;
    } cases[] = {
        { "interval without a choice", SettingsKeys::breakMinutes, qlonglong(50),
            [](const ChimeSettings& p) { return named<QComboBox>(&p, "breakMinutes")->currentIndex() == -1; } },
        { "interval as text", SettingsKeys::breakMinutes, QStringLiteral("15"),
            [](const ChimeSettings& p) { return named<QComboBox>(&p, "breakMinutes")->currentText() == QStringLiteral("60 minutes"); } },
        { "start out of range", SettingsKeys::workStart, qlonglong(30),
            [](const ChimeSettings& p) { return p.fromPicker()->currentIndex() == -1; } },
        { "end negative", SettingsKeys::workEnd, qlonglong(-1),
            [](const ChimeSettings& p) { return p.untilPicker()->currentIndex() == -1; } },
        { "end as a double", SettingsKeys::workEnd, 6.0,
            [](const ChimeSettings& p) { return p.untilPicker()->currentText() == QStringLiteral("18:00"); } },
        { "breaks as text", SettingsKeys::breaksEnabled, QStringLiteral("true"),
            [](const ChimeSettings& p) { return !named<QCheckBox>(&p, "breaksEnabled")->isChecked(); } },
        { "no workdays", SettingsKeys::workdays, QVariantList(),
            [](const ChimeSettings& p) { return selected(p).isEmpty(); } },
        { "workdays as text", SettingsKeys::workdays, list({ QStringLiteral("1"), QStringLiteral("7") }),
            [](const ChimeSettings& p) { return selected(p) == QSet<int> { 2, 3, 4, 5, 6 }; } },
        { "workdays mixed", SettingsKeys::workdays, list({ 1LL, QStringLiteral("7") }),
            [](const ChimeSettings& p) { return selected(p) == QSet<int> { 2, 3, 4, 5, 6 }; } },
        { "workdays not a list", SettingsKeys::workdays, qlonglong(3),
            [](const ChimeSettings& p) { return selected(p) == QSet<int> { 2, 3, 4, 5, 6 }; } },
        { "a weekday out of range", SettingsKeys::workdays, list({ 1LL, 9LL }),
            [](const ChimeSettings& p) {
                // Only day 1 is checked and the default day 2 is not, so defaults are not merged
                // into a stored list.
                return selected(p) == QSet<int> { 1, 9 } && p.dayPicker()->toggle(1)->isChecked()
                    && !p.dayPicker()->toggle(2)->isChecked();
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The odd value is written and the file bytes are captured before the write counter is
        // cleared, so only the pane's own writes and changes can fail the case; removing the key
        // afterwards gives the next case a clean start.
        defaults->set(c.key, c.value);
        const QByteArray before = [&] {
            QFile f(path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        writes->clear();
        auto p = pane();
        p->show();
        EXPECT_TRUE(c.shows(*p));
        EXPECT_EQ(writes->count(), 0);
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        defaults->remove(c.key);
    }
}

// Switching off the only stored day writes an empty list rather than removing the key. That list
// reads back as no day with the warning note, unlike an absent key, which gives Monday to Friday.
TEST_F(ChimePaneTest, TheLastDayOffStoresAnEmptyListReadBackAsNoDay)
{
    defaults->setBool(SettingsKeys::breaksEnabled, true);
    defaults->setList(SettingsKeys::workdays, list({ 4LL }));
    auto p = pane();
    p->dayPicker()->toggle(4)->click();
    const QVariant days = stored(SettingsKeys::workdays);
    EXPECT_EQ(days.typeId(), QMetaType::QVariantList);
    EXPECT_TRUE(days.toList().isEmpty());
    EXPECT_EQ(p->note(), warning);
    open();
    auto again = pane();
    EXPECT_TRUE(selected(*again).isEmpty());
    EXPECT_EQ(again->note(), warning);
}

// Days are stored as 1 = Sunday ... 7 = Saturday whatever week the user's locale has.
TEST_F(ChimePaneTest, WeekdayNumbersDoNotDependOnTheLocale)
{
    defaults->setBool(SettingsKeys::breaksEnabled, true);
    // The picker's first column follows the locale's first day of the week, but toggle(1) is
    // Sunday in both locales and the stored numbers come out the same.
    for (const QLocale& locale : { QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany) }) {
        SCOPED_TRACE(locale.name().toStdString());
        // Removing the key restores the default Monday to Friday, so adding Sunday gives 1 to 6 in
        // each locale.
        defaults->remove(SettingsKeys::workdays);
        auto p = pane();
        p->setLocale(locale);
        EXPECT_EQ(p->dayPicker()->days().first(), locale.firstDayOfWeek() == Qt::Sunday ? 1 : 2);
        p->dayPicker()->toggle(1)->click(); // Sunday
        QList<qlonglong> days;
        for (const QVariant& v : stored(SettingsKeys::workdays).toList()) days.append(v.toLongLong());
        std::sort(days.begin(), days.end());
        EXPECT_EQ(days, (QList<qlonglong> { 1, 2, 3, 4, 5, 6 }));
    }
}

} // namespace
