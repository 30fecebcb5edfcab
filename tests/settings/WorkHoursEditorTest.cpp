/*
 * Checks that the work hours editor shows the store's schedule in its two time pickers and seven
 * day toggles, and that it writes to the store once for each change the user makes. It should
 * never write when it opens or when the store changes from elsewhere. Its caption warns about
 * overnight schedules and schedules that never run. Each test builds an editor on the fixture's
 * store, then drives the pickers or the store, and reads back the caption, the write count, the
 * stored JSON and a reopened value.
 */
#include "SettingsFixture.h"
#include "platform/SettingsKeys.h"
#include "settings/WorkHoursEditor.h"
#include "ui/NativeWeekdayPicker.h"

#include <QPushButton>
#include <QTimeEdit>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The caption's warning about a schedule that never runs.
const QString neverRuns = QStringLiteral(
    "No alerts will run with this schedule. Choose different start and end times and at least one day.");

class WorkHoursEditorTest : public SettingsFixture {
protected:
    // The editor comes from forRules as a raw pointer, and each test takes ownership of it here so
    // the editor is destroyed when the test ends.
    std::unique_ptr<WorkHoursEditor> editor()
    {
        return std::unique_ptr<WorkHoursEditor>(WorkHoursEditor::forRules(store.get()));
    }

    // Starts from the default rules' JSON and replaces only "hours", so a case varies the schedule
    // and leaves every other rule as its default.
    static QJsonObject rulesWith(const QJsonObject& hours)
    {
        QJsonObject rules = AlertRules().toJson();
        rules.insert(u"hours", hours);
        return rules;
    }
};

TEST_F(WorkHoursEditorTest, OpeningOnAnEmptyStoreShowsTheDefaultAndWritesNothing)
{
    auto e = editor();
    EXPECT_EQ(e->fromPicker()->time(), QTime(9, 0));
    EXPECT_EQ(e->untilPicker()->time(), QTime(18, 0));
    // Days run from 1 to 7. On a fresh store only 2 to 6 are checked.
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(e->dayPicker()->toggle(day)->isChecked(), day >= 2 && day <= 6) << day;
    EXPECT_EQ(e->caption(), QString());
    // Showing the default must not create the key: the store stays empty until the user changes
    // something.
    EXPECT_EQ(writes->count(), 0);
    EXPECT_FALSE(defaults->contains(SettingsKeys::alertRules));
}

TEST_F(WorkHoursEditorTest, EachTimeChangeWritesOneValidValueThatSurvivesAReopen)
{
    AlertRules rules;
    rules.hours.startHour = 9;
    rules.hours.endHour = 10;
    rules.hours.endMinute = 30;
    store->setValue(rules);
    auto e = editor();
    // Drops the write made by seeding the store, so the count that follows covers only the two
    // picker changes.
    writes->clear();

    // 09:30 to 10:30: written hour first, the start would pass through 10:30, equal to the end.
    QList<WorkHours> seen;
    // Records the hours at every publish, so a schedule the editor passes through on its way to
    // the final value is checked as well.
    QObject::connect(store.get(), &AlertRuleStore::valueChanged, [&] { seen.append(store->value().hours); });
    e->fromPicker()->setTime(QTime(9, 30));
    e->fromPicker()->setTime(QTime(10, 0));
    ASSERT_EQ(seen.size(), 2);
    for (const WorkHours& h : seen) EXPECT_TRUE(h.isValidSchedule()) << h.startHour << ':' << *h.startMinute;
    EXPECT_EQ(writes->count(), 2);

    const QJsonObject hours = storedJson().value(u"hours").toObject();
    EXPECT_TRUE(hours.value(u"startHour").isDouble());
    EXPECT_EQ(hours.value(u"startHour").toInteger(), 10);
    // A default of -1 tells a missing key apart from a stored 0.
    EXPECT_EQ(hours.value(u"startMinute").toInteger(-1), 0) << "a picked minute is stored, 0 included";
    EXPECT_TRUE(hours.value(u"endMinute").isDouble());
    EXPECT_EQ(reopened().hours, store->value().hours);
    EXPECT_EQ(reopened().hours.startMinute, std::optional<qint64>(0));
}

TEST_F(WorkHoursEditorTest, CaptionFollowsTheSchedule)
{
    struct Case {
        QTime from, until;
        QSet<qint64> days;
        QString caption;
    };
    // 22:00 to 06:00 crosses midnight and gets the overnight note. Equal times, or no days, get
    // the warning, and the last row shows that the warning wins over the overnight note. 09:00 to
    // 09:30 on one day has no caption.
    const QList<Case> cases {
        { QTime(22, 0), QTime(6, 0), { 2 }, QStringLiteral("Ends the following day.") },
        { QTime(9, 0), QTime(9, 0), { 2 }, neverRuns },
        { QTime(9, 0), QTime(9, 30), { 2 }, QString() },
        { QTime(22, 0), QTime(6, 0), {}, neverRuns },
    };
    auto e = editor();
    // The cases run in order on a single editor, so each one starts from the times the previous
    // case left.
    for (const Case& c : cases) {
        // Days are set through the store, not the toggles, so the editor must follow a change from
        // outside.
        AlertRules rules = store->value();
        rules.hours.weekdays = c.days;
        store->setValue(rules);
        e->untilPicker()->setTime(c.until);
        e->fromPicker()->setTime(c.from);
        e->untilPicker()->setTime(c.until);
        EXPECT_EQ(e->caption(), c.caption) << c.from.toString().toStdString() << c.until.toString().toStdString();
    }
}

TEST_F(WorkHoursEditorTest, DayTogglesWriteWeekdayNumbersAsIntegers)
{
    auto e = editor();
    // Clicking the five default days unchecks them all, which leaves no days and so the warning.
    for (int day = 2; day <= 6; ++day) e->dayPicker()->toggle(day)->click();
    EXPECT_TRUE(store->value().hours.weekdays.isEmpty());
    EXPECT_EQ(e->caption(), neverRuns);
    e->dayPicker()->toggle(1)->click();
    EXPECT_NE(e->caption(), neverRuns);
    const QJsonArray days = storedJson().value(u"hours").toObject().value(u"weekdays").toArray();
    ASSERT_EQ(days.size(), 1);
    EXPECT_TRUE(days.at(0).isDouble());
    EXPECT_EQ(days.at(0).toInteger(), 1) << "Sunday is 1 whatever the locale";
    EXPECT_EQ(reopened().hours.weekdays, QSet<qint64> { 1 });
    // Five unchecks plus one check: every click writes once, including the click that empties the
    // set.
    EXPECT_EQ(writes->count(), 6);
}

TEST_F(WorkHoursEditorTest, OddStoredValuesAreShownWithoutBeingRewritten)
{
    QJsonObject base = WorkHours().toJson();
    // Passing QJsonValue::Undefined removes the key instead of storing a value.
    auto with = [&](const QString& key, const QJsonValue& v) {
        QJsonObject o = base;
        if (v.isUndefined()) o.remove(key);
        else o.insert(key, v);
        return o;
    };
    struct Case {
        const char* name;
        QJsonObject hours;
        QTime from, until;
        bool warning;
    };
    // Read from the table: startHour 25 shows as 01:00, endHour -1 as 23:00, and startMinute 75
    // with start hour 9 as 10:15. Day 9 next to day 2 still gives the warning, but the two
    // unreadable days cases give no warning.
    const QList<Case> cases {
        { "no days", with(QStringLiteral("weekdays"), QJsonArray {}), QTime(9, 0), QTime(18, 0), true },
        // A value the rules cannot read leaves the store on its defaults.
        { "days missing", with(QStringLiteral("weekdays"), QJsonValue::Undefined), QTime(9, 0), QTime(18, 0), false },
        { "days as text", with(QStringLiteral("weekdays"), QJsonArray { "2", "3" }), QTime(9, 0), QTime(18, 0), false },
        { "hour past the day", with(QStringLiteral("startHour"), 25), QTime(1, 0), QTime(18, 0), true },
        { "negative hour", with(QStringLiteral("endHour"), -1), QTime(9, 0), QTime(23, 0), true },
        { "minute past the hour", with(QStringLiteral("startMinute"), 75), QTime(10, 15), QTime(18, 0), true },
        { "day 9", with(QStringLiteral("weekdays"), QJsonArray { 2, 9 }), QTime(9, 0), QTime(18, 0), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed(rulesWith(c.hours));
        // Takes the stored bytes before opening, so the check after opening proves the editor
        // showed the odd value without saving its own reading of it.
        const QByteArray before = *defaults->data(SettingsKeys::alertRules);
        auto e = editor();
        EXPECT_EQ(e->fromPicker()->time(), c.from);
        EXPECT_EQ(e->untilPicker()->time(), c.until);
        EXPECT_EQ(e->caption() == neverRuns, c.warning);
        EXPECT_EQ(writes->count(), 0);
        EXPECT_EQ(*defaults->data(SettingsKeys::alertRules), before);
    }
}

TEST_F(WorkHoursEditorTest, AChangeFromElsewhereUpdatesThePickersWithoutWriting)
{
    auto e = editor();
    AlertRules rules = store->value();
    rules.hours.startHour = 7;
    rules.hours.startMinute = 45;
    rules.hours.weekdays = { 7 };
    store->setValue(rules);
    // The one write is the store's own setValue, not a reply from the editor.
    EXPECT_EQ(writes->count(), 1);
    EXPECT_EQ(e->fromPicker()->time(), QTime(7, 45));
    EXPECT_TRUE(e->dayPicker()->toggle(7)->isChecked());
    EXPECT_FALSE(e->dayPicker()->toggle(2)->isChecked());
    EXPECT_EQ(store->value().hours, rules.hours);
}

} // namespace
