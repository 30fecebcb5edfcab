/*
 * Tests the calendar alert preferences view on SettingsFixture's store and defaults. The tests
 * cover what it shows on an empty store, the field and JSON type each control writes, how it
 * treats odd stored values, and how it follows changes made elsewhere. Each test counts writes so
 * that showing a value is never confused with storing it. Other tests cover the keyword field's
 * pause-based saving, the confirmed reset of event overrides, and how the work-hours editor is
 * hidden and restored.
 */
#include "settings/CalendarAlertPreferences.h"

#include "SettingsFixture.h"
#include "dashboard/AlertTimesEditor.h"
#include "dashboard/AlertTimesRows.h"
#include "platform/SettingsKeys.h"
#include "settings/DisclosureGroup.h"
#include "settings/ExclusionRulesEditor.h"
#include "settings/MeetingListPreferences.h"
#include "settings/SettingsSection.h"
#include "settings/WorkHoursEditor.h"
#include "support/Named.h"
#include "support/Patience.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The titles of the sections shown, in order.
QStringList shownSections(const QWidget* view)
{
    QStringList titles;
    // Looks only at direct children, so sections nested inside other widgets are not counted.
    for (const SettingsSection* s : view->findChildren<SettingsSection*>(Qt::FindDirectChildrenOnly))
        if (!s->isHidden()) titles.append(s->title());
    return titles;
}

class CalendarAlertPreferencesTest : public SettingsFixture {
protected:
    std::unique_ptr<CalendarAlertPreferences> view()
    {
        return std::make_unique<CalendarAlertPreferences>(store.get(), defaults.get());
    }

    // Seeds two overrides and a rule outside them, so a reset can be shown to clear only the
    // overrides. The writes are cleared so that only the view's own writes count.
    void seedOverrides()
    {
        AlertRules rules;
        EventAlertOverride hidden;
        hidden.hidden = true;
        EventAlertOverride times;
        times.leadMinutes = QList<qint64> { 10 };
        rules.overrides.insert(QStringLiteral("event-a"), hidden);
        rules.overrides.insert(QStringLiteral("event-b"), times);
        rules.acceptedOnly = true;
        store->setValue(rules);
        writes->clear();
    }
};

TEST_F(CalendarAlertPreferencesTest, OpeningOnAnEmptyStoreShowsTheDefaultsAndWritesNothing)
{
    auto v = view();
    v->show();
    EXPECT_EQ(shownSections(v.get()),
        (QStringList { QStringLiteral("Calendar alert times"), QStringLiteral("All-day events and reminders"),
            QStringLiteral("Meeting filters"), QStringLiteral("Exclusions"), QStringLiteral("Meeting links"),
            QStringLiteral("Work hours") }));
    EXPECT_EQ(alertTimeTexts(named<AlertTimesEditor>(v, "leadTimes")), QStringList { QStringLiteral("At start time") });
    // The number is in the stepper alone, not repeated in its label.
    EXPECT_EQ(named<QLabel>(v, "reminderLeadLabel")->text(), QStringLiteral("Task lists"));
    EXPECT_EQ(named<QSpinBox>(v, "reminderLead")->text(), QStringLiteral("0 minutes before"));
    // Said under the times: an event's own alarm from its calendar does not move its alert.
    EXPECT_TRUE(named<QLabel>(v, "calendarAlarmsNote")->text().contains(QStringLiteral("alarm of its own")));
    EXPECT_EQ(named<QComboBox>(v, "allDayEventHour")->currentText(), QStringLiteral("09:00"));
    EXPECT_EQ(named<QComboBox>(v, "allDayReminderHour")->currentText(), QStringLiteral("09:00"));
    EXPECT_EQ(named<QComboBox>(v, "allDayEventHour")->count(), 24);
    EXPECT_EQ(named<QComboBox>(v, "allDayEventHour")->itemText(23), QStringLiteral("23:00"));
    // The event-hour picker is disabled while all-day events are off, which is the default.
    EXPECT_FALSE(named<QComboBox>(v, "allDayEventHour")->isEnabled());
    EXPECT_TRUE(named<QPlainTextEdit>(v, "keywords")->toPlainText().isEmpty());
    EXPECT_FALSE(named<DisclosureGroup>(v, "exclusionRulesGroup")->isOpen());
    EXPECT_FALSE(named<DisclosureGroup>(v, "meetingDomainsGroup")->isOpen());
    EXPECT_FALSE(named<DisclosureGroup>(v, "meetingPatternsGroup")->isOpen());
    EXPECT_TRUE(v->workHours()->isHidden());
    QTest::mouseClick(named<DisclosureGroup>(v, "exclusionRulesGroup")->header(), Qt::LeftButton);
    EXPECT_TRUE(named<DisclosureGroup>(v, "exclusionRulesGroup")->isOpen());
    EXPECT_TRUE(v->exclusionRules()->isVisible());
    // Destroying the view first means that any write made on closing is counted too.
    v.reset();
    EXPECT_EQ(writes->count(), 0);
    EXPECT_FALSE(defaults->contains(SettingsKeys::alertRules));
}

TEST_F(CalendarAlertPreferencesTest, EachControlWritesItsFieldWithItsTypeAndTheValueSurvivesAReopen)
{
    struct Case {
        const char* key;
        std::function<void(CalendarAlertPreferences&)> act;
        QJsonValue stored;
    };
    const QList<Case> cases {
        { "includeAllDayEvents", [](auto& v) { QTest::mouseClick(named<QCheckBox>(&v, "allDayEvents"), Qt::LeftButton); },
            true },
        { "includeDateOnlyReminders",
            [](auto& v) { QTest::mouseClick(named<QCheckBox>(&v, "dateOnlyReminders"), Qt::LeftButton); }, true },
        { "acceptedOnly", [](auto& v) { QTest::mouseClick(named<QCheckBox>(&v, "acceptedOnly"), Qt::LeftButton); }, true },
        { "conferenceOnly", [](auto& v) { QTest::mouseClick(named<QCheckBox>(&v, "conferenceOnly"), Qt::LeftButton); },
            true },
        { "excludeFreeEvents", [](auto& v) { QTest::mouseClick(named<QCheckBox>(&v, "excludeFree"), Qt::LeftButton); },
            true },
        { "requireCalendarAlarm", [](auto& v) { QTest::mouseClick(named<QCheckBox>(&v, "calendarAlarmOnly"), Qt::LeftButton); },
            true },
        { "useWorkHours", [](auto& v) { QTest::mouseClick(v.workHoursSwitch(), Qt::LeftButton); }, true },
        { "reminderLeadMinutes", [](auto& v) { named<QSpinBox>(&v, "reminderLead")->stepUp(); }, 1 },
        { "leadMinutes", [](auto& v) { QTest::mouseClick(named<AlertTimesEditor>(&v, "leadTimes")->addButton(), Qt::LeftButton); },
            QJsonArray { 0, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case starts from default rules and a fresh view, and writes are cleared after
        // showing, so the count holds only the action.
        store->setValue(AlertRules());
        auto v = view();
        v->show();
        writes->clear();
        c.act(*v);
        EXPECT_EQ(writes->count(), 1) << "one write per action";
        const QJsonValue stored = storedJson().value(QLatin1String(c.key));
        // Checking the type separately makes a wrong JSON type show up as its own failure.
        EXPECT_EQ(stored.type(), c.stored.type());
        EXPECT_EQ(stored, c.stored);
        // Every other field stays as it was.
        QJsonObject others = storedJson();
        // Every other field is compared against a default rules object with the same key removed.
        QJsonObject fresh = AlertRules().toJson();
        others.remove(QLatin1String(c.key));
        fresh.remove(QLatin1String(c.key));
        EXPECT_EQ(others, fresh);
        EXPECT_EQ(reopened(), store->value());
    }
}

TEST_F(CalendarAlertPreferencesTest, HourPickersWriteIntegersAndLeaveOddStoredValuesAlone)
{
    struct Case {
        const char* name;
        std::optional<QVariant> stored; // none: missing
        QString shown; // empty: no choice
    };
    // Only whole numbers from 0 to 23 pick an hour. 24, -1, 7.5 and the text "7" show no choice,
    // and a missing value shows the default 09:00.
    const QList<Case> cases {
        { "missing", std::nullopt, QStringLiteral("09:00") },
        { "seven", QVariant(qlonglong(7)), QStringLiteral("07:00") },
        { "midnight", QVariant(qlonglong(0)), QStringLiteral("00:00") },
        { "last hour", QVariant(qlonglong(23)), QStringLiteral("23:00") },
        { "24", QVariant(qlonglong(24)), QString() },
        { "negative", QVariant(qlonglong(-1)), QString() },
        { "a fraction", QVariant(7.5), QString() },
        { "text", QVariant(QStringLiteral("7")), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& key :
            { QString(SettingsKeys::allDayEventHour), QString(SettingsKeys::allDayReminderHour) }) {
            // Both hour keys get the same stored value, or are both removed.
            if (c.stored)
                defaults->set(key, *c.stored);
            else
                defaults->remove(key);
        }
        writes->clear();
        auto v = view();
        EXPECT_EQ(named<QComboBox>(v, "allDayEventHour")->currentText(), c.shown);
        EXPECT_EQ(named<QComboBox>(v, "allDayReminderHour")->currentText(), c.shown);
        v.reset();
        EXPECT_EQ(writes->count(), 0);
        // After the view is closed the odd value is still stored as it was, and a missing value is
        // still missing.
        EXPECT_EQ(defaults->object(QString(SettingsKeys::allDayEventHour)), c.stored.value_or(QVariant()));
    }

    auto v = view();
    writes->clear();
    // Emits the signal a user's pick would emit. Items start at 00:00, so index 7 is 07:00.
    named<QComboBox>(v, "allDayEventHour")->activated(7);
    named<QComboBox>(v, "allDayReminderHour")->activated(0);
    EXPECT_EQ(writes->count(), 2);
    // A fresh UserDefaults on the same path reads the file anew, so this shows what was actually
    // saved.
    UserDefaults fresh(path());
    EXPECT_EQ(fresh.integer(QString(SettingsKeys::allDayEventHour)), std::optional<qint64>(7));
    EXPECT_EQ(fresh.integer(QString(SettingsKeys::allDayReminderHour)), std::optional<qint64>(0));

    // Another window's change shows at once, without a write.
    writes->clear();
    defaults->setInteger(QString(SettingsKeys::allDayEventHour), 18);
    EXPECT_EQ(named<QComboBox>(v, "allDayEventHour")->currentText(), QStringLiteral("18:00"));
    // The only write counted is the setInteger call itself; the picker does not write again.
    EXPECT_EQ(writes->count(), 1) << "only the outside write itself";
}

TEST_F(CalendarAlertPreferencesTest, AllDaySwitchGreysItsPickerAndKeepsTheHour)
{
    defaults->setInteger(QString(SettingsKeys::allDayEventHour), 7);
    auto v = view();
    v->show();
    QTest::mouseClick(named<QCheckBox>(v, "allDayEvents"), Qt::LeftButton);
    // Each switch enables only its own picker.
    EXPECT_TRUE(named<QComboBox>(v, "allDayEventHour")->isEnabled());
    EXPECT_FALSE(named<QComboBox>(v, "allDayReminderHour")->isEnabled());
    QTest::mouseClick(named<QCheckBox>(v, "allDayEvents"), Qt::LeftButton);
    EXPECT_FALSE(named<QComboBox>(v, "allDayEventHour")->isEnabled());
    // Switching off greys the picker and keeps 07:00, and switching on again shows the same hour.
    EXPECT_EQ(named<QComboBox>(v, "allDayEventHour")->currentText(), QStringLiteral("07:00"));
    QTest::mouseClick(named<QCheckBox>(v, "allDayEvents"), Qt::LeftButton);
    EXPECT_EQ(named<QComboBox>(v, "allDayEventHour")->currentText(), QStringLiteral("07:00"));
}

TEST_F(CalendarAlertPreferencesTest, TheReminderStepperStaysWithinADayAndShowsAnOddStoredNumber)
{
    AlertRules rules;
    rules.reminderLeadMinutes = 5000;
    store->setValue(rules);
    writes->clear();
    auto v = view();
    // 5000 is beyond the stepper's range, so the label spells the number out.
    EXPECT_EQ(named<QLabel>(v, "reminderLeadLabel")->text(), QStringLiteral("Task lists: 5000 minutes before"));
    EXPECT_EQ(writes->count(), 0) << "shown, not written back";
    // Stored elsewhere as one minute: the stepper's unit follows without a signal of its own.
    rules.reminderLeadMinutes = 1;
    store->setValue(rules);
    // One minute uses the singular unit.
    EXPECT_EQ(named<QSpinBox>(v, "reminderLead")->text(), QStringLiteral("1 minute before"));
    rules.reminderLeadMinutes = 5000;
    store->setValue(rules);
    writes->clear();
    // 5000 sits at the stepper's top of 1440, so stepping up changes nothing and writes nothing,
    // while stepping down stores 1439.
    named<QSpinBox>(v, "reminderLead")->stepUp();
    EXPECT_EQ(writes->count(), 0) << "already at the top";
    named<QSpinBox>(v, "reminderLead")->stepDown();
    EXPECT_EQ(reopened().reminderLeadMinutes, 1439);
    named<QSpinBox>(v, "reminderLead")->setValue(0);
    // At 0, stepping down stays at 0.
    named<QSpinBox>(v, "reminderLead")->stepDown();
    EXPECT_EQ(reopened().reminderLeadMinutes, 0);
    // At 0 the label carries no number.
    EXPECT_EQ(named<QLabel>(v, "reminderLeadLabel")->text(), QStringLiteral("Task lists"));
    named<QSpinBox>(v, "reminderLead")->stepUp();
    EXPECT_EQ(named<QSpinBox>(v, "reminderLead")->text(), QStringLiteral("1 minute before"));
}

TEST_F(CalendarAlertPreferencesTest, TypingInTheKeywordsSavesOncePerPauseAndTheLastTextAlways)
{
    auto v = view();
    v->show();
    int ticks = 0;
    // Counts every store change, so each save of the keywords can be counted.
    QObject::connect(store.get(), &AlertRuleStore::valueChanged, [&] { ++ticks; });
    named<QPlainTextEdit>(v, "keywords")->setFocus();
    QTest::keyClicks(named<QPlainTextEdit>(v, "keywords"), QStringLiteral("standup"));
    QTest::keyClick(named<QPlainTextEdit>(v, "keywords"), Qt::Key_Return);
    QTest::keyClicks(named<QPlainTextEdit>(v, "keywords"), QStringLiteral("Lunch  "));
    EXPECT_EQ(ticks, 0) << "nothing while typing";
    // The pause timer is running, and the text is waiting to be saved.
    EXPECT_TRUE(named<QTimer>(v, "keywordPause")->isActive());
    EXPECT_TRUE(test::waitUntil([&] { return ticks > 0; }));
    EXPECT_EQ(ticks, 1) << "one write for the whole burst";
    // The text is stored exactly as typed, including the newline and the trailing spaces.
    EXPECT_EQ(reopened().excludedKeywords, QStringLiteral("standup\nLunch  ")) << "stored exactly as typed";
    EXPECT_TRUE(storedJson().value(u"excludedKeywords").isString());

    // Closing the pane before the pause ends still keeps the last text.
    QTest::keyClicks(named<QPlainTextEdit>(v, "keywords"), QStringLiteral("x"));
    // Hiding the view saves the waiting text at once.
    v->hide();
    EXPECT_EQ(reopened().excludedKeywords, QStringLiteral("standup\nLunch  x"));
    v->show();
    QTest::keyClicks(named<QPlainTextEdit>(v, "keywords"), QStringLiteral("y"));
    // Destroying the view saves it as well.
    v.reset();
    EXPECT_EQ(reopened().excludedKeywords, QStringLiteral("standup\nLunch  xy"));
    // Three saves in all: one after the pause, one on hide, one on destroy.
    EXPECT_EQ(ticks, 3);
}

TEST_F(CalendarAlertPreferencesTest, KeywordsFromElsewhereKeepTheCursorAndNeverOverwriteTyping)
{
    AlertRules rules;
    rules.excludedKeywords = QStringLiteral("alpha\nbeta");
    store->setValue(rules);
    auto v = view();
    v->show();
    QTextCursor cursor = named<QPlainTextEdit>(v, "keywords")->textCursor();
    // Places the cursor inside "alpha", after "alp".
    cursor.setPosition(3);
    named<QPlainTextEdit>(v, "keywords")->setTextCursor(cursor);

    rules.excludedKeywords = QStringLiteral("alpha\nbeta\ngamma");
    store->setValue(rules);
    EXPECT_EQ(named<QPlainTextEdit>(v, "keywords")->toPlainText(), rules.excludedKeywords);
    // The text from elsewhere replaced the field's text, but the cursor stayed at 3.
    EXPECT_EQ(named<QPlainTextEdit>(v, "keywords")->textCursor().position(), 3);
    EXPECT_FALSE(named<QTimer>(v, "keywordPause")->isActive()) << "showing a change is no edit";

    // Words typed and waiting win over a change of another field.
    QTest::keyClicks(named<QPlainTextEdit>(v, "keywords"), QStringLiteral("Z"));
    // The Z typed at position 3 is still waiting. The store change made by this checkbox must not
    // put the stored keywords back over it.
    QTest::mouseClick(named<QCheckBox>(v, "acceptedOnly"), Qt::LeftButton);
    EXPECT_EQ(named<QPlainTextEdit>(v, "keywords")->toPlainText(), QStringLiteral("alpZha\nbeta\ngamma"));
    // Saves the waiting keywords at once; afterwards both the typed text and the checkbox change
    // are stored.
    v->flushKeywords();
    const AlertRules after = reopened();
    EXPECT_EQ(after.excludedKeywords, QStringLiteral("alpZha\nbeta\ngamma"));
    EXPECT_TRUE(after.acceptedOnly);
}

TEST_F(CalendarAlertPreferencesTest, KeywordsFieldGrowsFromThreeToSixLines)
{
    auto v = view();
    v->show();
    const int three = named<QPlainTextEdit>(v, "keywords")->height();
    named<QPlainTextEdit>(v, "keywords")->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf"));
    const int six = named<QPlainTextEdit>(v, "keywords")->height();
    named<QPlainTextEdit>(v, "keywords")->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni"));
    EXPECT_GT(six, three);
    // Nine lines give the same height as six; the rest scrolls.
    EXPECT_EQ(named<QPlainTextEdit>(v, "keywords")->height(), six) << "scrolls beyond six lines";
    named<QPlainTextEdit>(v, "keywords")->clear();
    // Clearing the field shrinks it back to three lines.
    EXPECT_EQ(named<QPlainTextEdit>(v, "keywords")->height(), three);
}

TEST_F(CalendarAlertPreferencesTest, ResettingOverridesAsksFirstAndClearsOnlyThem)
{
    seedOverrides();
    auto v = view();
    v->show();
    EXPECT_FALSE(v->overridesSection()->isHidden());
    // The overrides section appears last, and only while overrides exist.
    EXPECT_EQ(shownSections(v.get()).last(), QStringLiteral("Event overrides"));

    QTest::mouseClick(named<QPushButton>(v, "resetOverrides"), Qt::LeftButton);
    ASSERT_NE(v->confirmation(), nullptr);
    EXPECT_EQ(v->confirmation()->text(), QStringLiteral("Reset event overrides?"));
    EXPECT_EQ(v->confirmation()->windowModality(), Qt::WindowModal);
    QTest::mouseClick(v->confirmation()->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    // The dialog is deleted later; running the deferred deletions lets confirmation() return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v->confirmation(), nullptr);
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(reopened().overrides.size(), 2);

    QTest::mouseClick(named<QPushButton>(v, "resetOverrides"), Qt::LeftButton);
    ASSERT_NE(v->confirmation(), nullptr);
    QTest::mouseClick(v->confirmation()->findChild<QPushButton*>(QStringLiteral("reset")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(v->confirmation(), nullptr);
    EXPECT_TRUE(v->overridesSection()->isHidden());
    const AlertRules after = reopened();
    EXPECT_TRUE(after.overrides.isEmpty());
    EXPECT_TRUE(after.acceptedOnly) << "the rest of the rules stays";
    // Confirming the reset empties the overrides and keeps acceptedOnly, all in a single write.
    EXPECT_EQ(writes->count(), 1);
}

TEST_F(CalendarAlertPreferencesTest, WorkHoursShowOnlyWhileOnAndComeBackAsTheyWere)
{
    AlertRules rules;
    rules.useWorkHours = true;
    rules.hours.startHour = 8;
    rules.hours.endHour = 16;
    store->setValue(rules);
    auto v = view();
    v->show();
    EXPECT_FALSE(v->workHours()->isHidden());
    QTest::mouseClick(v->workHoursSwitch(), Qt::LeftButton);
    EXPECT_TRUE(v->workHours()->isHidden());
    // Switching work hours off hides the editor and keeps the stored hours.
    EXPECT_EQ(reopened().hours, rules.hours) << "switching off keeps the stored hours";
    QTest::mouseClick(v->workHoursSwitch(), Qt::LeftButton);
    EXPECT_FALSE(v->workHours()->isHidden());
    // Switching back on shows the stored 8 and 16 again.
    EXPECT_EQ(v->workHours()->fromPicker()->time(), QTime(8, 0));
    EXPECT_EQ(v->workHours()->untilPicker()->time(), QTime(16, 0));
}

} // namespace
