// The model's operations that views, menus and shortcuts call: reminders, pause, samples,
// navigation requests, per-event alerts and the login item, over the real services.
#include "platform/SettingsKeys.h"
#include "support/ModelHarness.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vantorel::test {
namespace {

// Fixture over ModelFixture whose helpers seed the rules a launch reads and read back what the
// overlay and the model's lists show.
class AppModelOperations : public ModelFixture {
protected:
    // Stores alert rules that carry only these lead times under the settings key the model reads
    // at launch, so it must be called before launch(), as the pausing test does.
    void setLeadMinutes(const QList<qint64>& minutes)
    {
        AlertRules rules;
        rules.leadMinutes = minutes;
        defaults.setData(QStringLiteral("alertRules"), QJsonDocument(rules.toJson()).toJson());
    }

    // Title of the occurrence the overlay has on screen, or nullopt when the screen is empty, so
    // tests can compare with a string or with nullopt alike.
    std::optional<QString> onScreen() const
    {
        const auto current = app->overlay.currentOccurrence();
        return current ? std::optional(current->title) : std::nullopt;
    }

    // Titles in list order, for comparing the model's lists by name.
    QStringList titles(const QList<AlertOccurrence>& list) const
    {
        QStringList out;
        for (const auto& o : list) out.append(o.title);
        return out;
    }
};

TEST_F(AppModelOperations, RefusedRemindersChangeNothingAndKeepTheStoreUntouched)
{
    AppModel& model = launch().model;
    struct Case {
        const char* name;
        QString title;
        TimePoint date;
    };
    // Each case is refused on its own: a title that is blank once trimmed, a date one second past,
    // the current second itself, NaN, and a date too far out. After every one, both the list and
    // the stored reminders key must still be empty, so a refusal writes nothing at all.
    const Case refused[] = {
        { "only blanks", QStringLiteral("   \n\t"), T + 600 },
        { "one second in the past", QStringLiteral("Call"), T - 1 },
        { "now", QStringLiteral("Call"), T },
        { "not a number", QStringLiteral("Call"), std::numeric_limits<double>::quiet_NaN() },
        { "beyond any date", QStringLiteral("Call"), 1e300 },
    };
    for (const Case& c : refused) {
        model.addReminder(c.title, c.date, 0, QString());
        EXPECT_TRUE(model.reminders().isEmpty()) << c.name;
        EXPECT_FALSE(defaults.data(SettingsKeys::customReminders).has_value()) << c.name;
    }

    // The accepted reminder shows the trimming that made the first case fail: leading and trailing
    // blanks and newlines go, inner spaces stay, and empty notes come back as an empty string.
    model.addReminder(QStringLiteral("  Water the plants \n"), T + 600, 0, QString());
    ASSERT_EQ(model.reminders().size(), 1);
    EXPECT_EQ(model.reminders().first().title, QStringLiteral("Water the plants"));
    EXPECT_EQ(model.reminders().first().notes, QString());
    // The stored bytes decode to exactly the model's list, so the add was saved within the same
    // call.
    const auto stored = CustomReminder::decodeList(*defaults.data(SettingsKeys::customReminders));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->reminders, model.reminders());
    // The tick followed at once.
    EXPECT_EQ(titles(model.upcoming()), QStringList { QStringLiteral("Water the plants") });
}

TEST_F(AppModelOperations, ChangingAReminderKeepsItsPlaceAndWithdrawsItsAlert)
{
    AppModel& model = launch().model;
    // First is due at T + 10 and is on screen once the clock reaches it; Second stays an hour
    // ahead.
    model.addReminder(QStringLiteral("First"), T + 10, 0, QString());
    model.addReminder(QStringLiteral("Second"), T + 3600, 0, QStringLiteral("notes"));
    const QString firstID = model.reminders()[0].id;
    at(T + 10);
    ASSERT_EQ(onScreen(), QStringLiteral("First"));

    // Refused changes and an unknown id change nothing.
    model.updateReminder(firstID, QStringLiteral(" "), T + 10, 0, QString());
    // A blank title for a known id and any title for an unknown id are both refused, and the known
    // reminder keeps its title.
    model.updateReminder(QStringLiteral("NO-SUCH-ID"), QStringLiteral("X"), T + 100, 0, QString());
    EXPECT_EQ(model.reminders()[0].title, QStringLiteral("First"));

    // A date half a second later stays inside the second that already fired (T + 10). The edit
    // keeps the id, the list position and Second's place, takes the alert off screen, and the tick
    // at T + 11 must not fire it again.
    model.updateReminder(firstID, QStringLiteral("First, renamed"), T + 10 + 0.5, 2, QStringLiteral("n"));
    EXPECT_EQ(model.reminders()[0].id, firstID);
    EXPECT_EQ(model.reminders()[0].title, QStringLiteral("First, renamed"));
    EXPECT_EQ(model.reminders()[0].repeatDays, 2);
    EXPECT_EQ(model.reminders()[1].title, QStringLiteral("Second"));
    EXPECT_EQ(onScreen(), std::nullopt) << "the changed reminder's alert stays on screen";
    // The same due second has fired already: no second alert for it.
    at(T + 11);
    EXPECT_EQ(onScreen(), std::nullopt);
    // The change was saved: the stored list decodes to the model's list.
    EXPECT_EQ(CustomReminder::decodeList(*defaults.data(SettingsKeys::customReminders))->reminders, model.reminders());
}

TEST_F(AppModelOperations, ARepeatingReminderMayKeepItsPastFirstDateWhenChanged)
{
    AppModel& model = launch().model;
    // The clock is set before the first date while adding, so both reminders are accepted; it is
    // then moved two days on, which puts that date in the past.
    const TimePoint first = T - 2 * 86400;
    wall.set(first - 60);
    model.addReminder(QStringLiteral("Daily"), first, 1, QString());
    model.addReminder(QStringLiteral("Once"), first, 0, QString());
    wall.set(T);
    const QString daily = model.reminders()[0].id;
    const QString once = model.reminders()[1].id;
    struct Case {
        const char* name;
        QString id;
        TimePoint date;
        qint64 repeatDays;
        bool taken;
    };
    // Only a repeating reminder that keeps its own first date may be saved with a past date, here
    // with a new interval of 7. Any other past date, or a switch between one-off and repeating, is
    // refused and leaves the list as before. The cases run in order on the same two reminders, so
    // later cases see the first case's accepted change.
    const Case cases[] = {
        { "repeating, its own first date", daily, first, 7, true },
        { "repeating, another past date", daily, first + 60, 1, false },
        { "repeating made one-off on its past date", daily, first, 0, false },
        { "one-off, its own past date", once, first, 0, false },
        { "one-off made repeating on its past date", once, first, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CustomReminder> before = model.reminders();
        model.updateReminder(c.id, QString::fromLatin1(c.name), c.date, c.repeatDays, QString());
        // Index 0 is the daily reminder and 1 the one-off, in the order they were added; an update
        // keeps positions.
        const CustomReminder& after = model.reminders()[c.id == daily ? 0 : 1];
        // An accepted change shows as the title becoming the case's name.
        EXPECT_EQ(after.title == QString::fromLatin1(c.name), c.taken);
        if (c.taken) {
            EXPECT_EQ(after.date, first);
            EXPECT_EQ(after.repeatDays, c.repeatDays);
        } else {
            EXPECT_EQ(model.reminders(), before);
        }
    }
}

TEST_F(AppModelOperations, DeletingRemovesTheReminderAndStillSavesWhenNothingMatched)
{
    AppModel& model = launch().model;
    model.addReminder(QStringLiteral("Stretch"), T + 5, 0, QString());
    at(T + 5);
    ASSERT_EQ(onScreen(), QStringLiteral("Stretch"));
    // Deleting the reminder on screen also withdraws its alert and empties the upcoming list.
    model.deleteReminder(model.reminders().first().id);
    EXPECT_TRUE(model.reminders().isEmpty());
    EXPECT_EQ(onScreen(), std::nullopt);
    EXPECT_TRUE(model.upcoming().isEmpty());

    // With the stored key removed beforehand, deleting an id that matches nothing still writes the
    // list back and runs exactly one tick.
    defaults.remove(SettingsKeys::customReminders);
    const qint64 ticks = model.tickCount();
    model.deleteReminder(QStringLiteral("GONE"));
    EXPECT_TRUE(defaults.data(SettingsKeys::customReminders).has_value());
    EXPECT_EQ(model.tickCount(), ticks + 1);
}

// A pause ends on the whole minute it is shown to end at, the first at or after the span asked
// for: the clock stands 20 s into 12:53, so 15 minutes end at 13:09:00.
TEST_F(AppModelOperations, PauseMinutesAreRangeCheckedBeforeAnyArithmetic)
{
    AppModel& model = launch().model;
    struct Case {
        qint64 minutes;
        std::optional<TimePoint> until;
    };
    // At T the clock stands 20 s past a minute, so each end rounds up by 40 s: 15 min gives T +
    // 900 + 40, 1 min gives T + 60 + 40 = T + 100, and 1440 min gives T + 86400 + 40. Zero or
    // negative minutes leave no pause.
    const Case cases[] = {
        { 15, T + 940 },
        { 1, T + 100 },
        { 1440, T + 86440 },
        { 0, std::nullopt },
        { -5, std::nullopt },
    };
    // Cases run in order on one model; the model's end and the stored value must agree in each,
    // and paused() follows whether an end exists.
    for (const Case& c : cases) {
        model.pause(c.minutes);
        EXPECT_EQ(model.pausedUntil(), c.until) << c.minutes;
        EXPECT_EQ(defaults.number(SettingsKeys::pausedUntil), c.until) << c.minutes;
        EXPECT_EQ(model.paused(), c.until.has_value()) << c.minutes;
    }
    // Larger values are refused whoever passes them; the running pause stays as it was.
    model.pause(30);
    // A 30-minute pause ends at T + 1840. Each count above a day, up to the qint64 maximum, is
    // refused without touching that end, which makes overflow in the minutes-to-seconds step
    // impossible.
    for (const qint64 minutes : { qint64(1441), qint64(153722867280912930), std::numeric_limits<qint64>::max() }) {
        model.pause(minutes);
        EXPECT_EQ(model.pausedUntil(), T + 1840) << minutes;
    }
    // An infinite end is refused as well, and the 30-minute pause is kept.
    model.pauseUntil(std::numeric_limits<double>::infinity());
    EXPECT_EQ(model.pausedUntil(), T + 1840);
    // On a whole minute, the span is kept as it is.
    wall.set(T + 40);
    model.pause(15);
    EXPECT_EQ(model.pausedUntil(), T + 940);
}

TEST_F(AppModelOperations, PausingHidesTheAlertKeepsSnoozesAndResumingDeliversAgain)
{
    // Lead time 0, so each event alerts at its start: Standup at T + 60 and Review at T + 120.
    setLeadMinutes({ 0 });
    writeEvent(QStringLiteral("standup"), QStringLiteral("Standup"), T + 60, T + 1800);
    writeEvent(QStringLiteral("review"), QStringLiteral("Review"), T + 120, T + 1800);
    AppModel& model = launch().model;
    at(T + 60);
    ASSERT_EQ(onScreen(), QStringLiteral("Standup"));

    // Pausing takes the alert off screen and clears the pending deliveries.
    model.pause(60);
    EXPECT_EQ(onScreen(), std::nullopt);
    EXPECT_TRUE(model.ledger().pending.isEmpty());
    // Review comes due during the pause and is not shown.
    at(T + 120);
    EXPECT_EQ(onScreen(), std::nullopt) << "delivered while paused";
    EXPECT_TRUE(model.status().startsWith(QStringLiteral("Paused until "))) << model.status().toStdString();
    // Samples are not held back by a pause.
    model.demoInformation();
    EXPECT_EQ(onScreen(), QStringLiteral("A little heads-up."));
    app->overlay.hideAll();

    // A pause to distantFuture is reported as indefinite rather than with an end time.
    model.pauseUntil(AppModel::distantFuture);
    at(T + 130);
    EXPECT_TRUE(model.paused());
    EXPECT_EQ(model.status(), QStringLiteral("Alerts paused indefinitely"));

    // pause(0) resumes at once and clears the stored end. Review, due at T + 120 and now 10 s
    // past, is still within grace and comes up on that tick.
    model.pause(0);
    EXPECT_FALSE(model.paused());
    EXPECT_FALSE(defaults.number(SettingsKeys::pausedUntil).has_value());
    EXPECT_EQ(onScreen(), QStringLiteral("Review")) << "the resume's tick delivers what is due in grace";

    // A pause whose end has passed is stored, changes nothing and goes with the same tick.
    model.pauseUntil(T - 10);
    EXPECT_FALSE(model.pausedUntil().has_value());
    EXPECT_FALSE(defaults.number(SettingsKeys::pausedUntil).has_value());
}

TEST_F(AppModelOperations, UntilTomorrowIsTheNextLocalMidnightAlsoOnClockChangeDays)
{
    AppModel& model = launch().model;
    // A zone with daylight saving, so the day of each change has 25 or 23 hours.
    const QTimeZone berlin("Europe/Berlin");
    model.setTimeZone(berlin);
    struct Case {
        const char* name;
        QDateTime now;
        QDateTime midnight;
    };
    // Each case asks one minute before and one minute after a midnight on a day the clocks change;
    // in each the answer is the next local midnight, not now plus 24 hours.
    const Case cases[] = {
        { "23:59 on the 25-hour day", QDateTime(QDate(2026, 10, 25), QTime(23, 59), berlin),
            QDateTime(QDate(2026, 10, 26), QTime(0, 0), berlin) },
        { "just after midnight on the 25-hour day", QDateTime(QDate(2026, 10, 25), QTime(0, 1), berlin),
            QDateTime(QDate(2026, 10, 26), QTime(0, 0), berlin) },
        { "23:59 on the 23-hour day", QDateTime(QDate(2026, 3, 29), QTime(23, 59), berlin),
            QDateTime(QDate(2026, 3, 30), QTime(0, 0), berlin) },
        { "just after midnight on the 23-hour day", QDateTime(QDate(2026, 3, 29), QTime(0, 1), berlin),
            QDateTime(QDate(2026, 3, 30), QTime(0, 0), berlin) },
    };
    for (const Case& c : cases) {
        wall.set(TimePoints::fromDateTime(c.now));
        const auto until = model.startOfTomorrow();
        ASSERT_TRUE(until) << c.name;
        EXPECT_EQ(*until, TimePoints::fromDateTime(c.midnight)) << c.name;
        // The computed end is accepted as a pause end unchanged.
        model.pauseUntil(until);
        EXPECT_TRUE(model.paused()) << c.name;
        EXPECT_EQ(model.pausedUntil(), until) << c.name;
    }
    // At 23:59 the next midnight is 60 s away. At 00:01 on the 25-hour day it is 25 h less 60 s
    // away, which a fixed 24 h would miss by an hour.
    wall.set(TimePoints::fromDateTime(cases[0].now));
    EXPECT_DOUBLE_EQ(*model.startOfTomorrow() - model.now(), 60);
    wall.set(TimePoints::fromDateTime(cases[1].now));
    EXPECT_DOUBLE_EQ(*model.startOfTomorrow() - model.now(), 25 * 3600 - 60);
}

TEST_F(AppModelOperations, NavigationRequestsAreRaisedInOrder)
{
    AppModel& model = launch().model;
    QStringList order;
    // Each request signal is recorded by name as it is emitted, so the assertions check both which
    // signals fire and in what order.
    QObject::connect(&model, &AppModel::dashboardVisibleDuringSetupChanged, [&] { order << QStringLiteral("setup"); });
    QObject::connect(&model, &AppModel::requestedDestinationChanged, [&] { order << QStringLiteral("destination"); });
    QObject::connect(&model, &AppModel::openDashboardRequestedChanged, [&] { order << QStringLiteral("open"); });
    QObject::connect(&model, &AppModel::newReminderRequestedChanged, [&] { order << QStringLiteral("new"); });

    // navigate shows the dashboard during setup, then sets the destination, then asks for the
    // dashboard to open.
    model.navigate(Destination::calendars);
    EXPECT_EQ(order, (QStringList { QStringLiteral("setup"), QStringLiteral("destination"), QStringLiteral("open") }));
    EXPECT_EQ(model.requestedDestination(), Destination::calendars);
    EXPECT_TRUE(model.openDashboardRequested());
    EXPECT_TRUE(model.dashboardVisibleDuringSetup());

    order.clear();
    // requestNewReminder raises the destination, then the open request, and last the new-reminder
    // flag, with no setup signal in this sequence.
    model.requestNewReminder();
    EXPECT_EQ(order, (QStringList { QStringLiteral("destination"), QStringLiteral("open"), QStringLiteral("new") }));
    EXPECT_EQ(model.requestedDestination(), Destination::reminders);
    EXPECT_TRUE(model.newReminderRequested());
}

TEST_F(AppModelOperations, SamplesAndPreviewsGoStraightToTheOverlay)
{
    // One event an hour ahead with a meeting link in its location; the preview at the end uses it.
    writeEvent(QStringLiteral("sync"), QStringLiteral("Sync"), T + 3600, T + 5400,
        QStringLiteral("LOCATION:https://meet.google.com/abc-defg-hij\r\n"));
    AppModel& model = launch().model;
    ASSERT_EQ(model.upcoming().size(), 1);
    const AlertOccurrence event = model.upcoming().first();

    // Two information samples in a row get ids of their own, so the second does not replace the
    // first in the overlay.
    model.demoInformation();
    model.demoInformation();
    // Everything the overlay holds: the current occurrence first, then its queue.
    const auto queued = [&] {
        QList<AlertOccurrence> all;
        if (auto current = app->overlay.currentOccurrence()) all.append(*current);
        all += app->overlay.queue().items();
        return all;
    };
    ASSERT_EQ(queued().size(), 2);
    EXPECT_NE(queued()[0].id, queued()[1].id);
    // Samples carry a preview id, the preview source and informational priority, and they never
    // enter the ledger's pending or fired records.
    EXPECT_TRUE(queued()[0].id.startsWith(QStringLiteral("preview:reminder:")));
    EXPECT_EQ(queued()[0].source, QStringLiteral("Preview \u00B7 Vantorel"));
    EXPECT_EQ(queued()[0].priority, AlertPriority::informational);
    EXPECT_TRUE(model.ledger().pending.isEmpty());
    EXPECT_TRUE(model.ledger().fired.isEmpty());
    app->overlay.hideAll();

    struct ToneCase {
        AlertTone tone;
        const char* prefix;
        const char* title;
        double ahead;
    };
    // Each tone's sample has its own id prefix and title. Only the upcoming sample is dated 60 s
    // ahead; the others are dated at now. Evaluated at T, each sample's tone gives back the tone
    // asked for.
    const ToneCase tones[] = {
        { AlertTone::reminder, "preview:reminder:", "A moment for what matters.", 0 },
        { AlertTone::breakTime, "break:preview:", "Step away. Come back refreshed.", 0 },
        { AlertTone::upcoming, "preview:meeting:", "Your daily standup", 60 },
        { AlertTone::startingNow, "preview:meeting:", "Important customer call", 0 },
    };
    for (const ToneCase& c : tones) {
        model.demo(c.tone);
        const auto shown = app->overlay.currentOccurrence();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->id.startsWith(QString::fromLatin1(c.prefix))) << shown->id.toStdString();
        EXPECT_EQ(shown->title, QString::fromLatin1(c.title));
        EXPECT_EQ(shown->date, T + c.ahead);
        EXPECT_EQ(shown->tone(T), c.tone);
        app->overlay.hideAll();
    }

    // Previewing a real event copies its title, date and links under a preview id, drops its end,
    // and stages nothing for delivery.
    model.preview(event);
    const auto shown = app->overlay.currentOccurrence();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->id.startsWith(QStringLiteral("preview:meeting:")));
    EXPECT_EQ(shown->title, event.title);
    EXPECT_EQ(shown->date, event.date);
    EXPECT_EQ(shown->meetingLinks(), event.meetingLinks());
    EXPECT_FALSE(shown->endDate.has_value());
    EXPECT_TRUE(model.ledger().pending.isEmpty());
}

TEST_F(AppModelOperations, DismissingAndRestoringAnEventKeepsItsOwnAlertTimes)
{
    writeEvent(QStringLiteral("retro"), QStringLiteral("Retro"), T + 7200, T + 9000);
    AppModel& model = launch().model;
    ASSERT_EQ(model.upcoming().size(), 1);
    const AlertOccurrence event = model.upcoming().first();
    // Gives the event its own lead times, 15 and 5, passed out of order.
    model.rules().update(event, false, QList<qint64> { 15, 5 });
    settle();

    // Dismissing hides the event: it moves from upcoming to the filtered list, and its override
    // keeps the lead times, now sorted as 5, 15.
    model.dismissEvent(event);
    EXPECT_TRUE(model.upcoming().isEmpty());
    ASSERT_EQ(model.filteredUpcoming().size(), 1);
    auto override = model.rules().value().overrides.value(event.eventKey());
    EXPECT_TRUE(override.hidden);
    EXPECT_EQ(override.leadMinutes, (QList<qint64> { 5, 15 }));

    // Restoring unhides the event but keeps the override's lead times, and the event returns to
    // upcoming.
    model.restoreEventAlerts(event);
    override = model.rules().value().overrides.value(event.eventKey());
    EXPECT_FALSE(override.hidden);
    EXPECT_EQ(override.leadMinutes, (QList<qint64> { 5, 15 }));
    EXPECT_EQ(model.upcoming().size(), 1);
    EXPECT_TRUE(model.filteredUpcoming().isEmpty());

    // Restoring an event without an override adds none.
    AlertOccurrence other = event;
    // The same event under another id, so its event key has no override.
    other.id = QStringLiteral("apple:elsewhere");
    model.restoreEventAlerts(other);
    EXPECT_FALSE(model.rules().value().overrides.contains(other.eventKey()));
}

TEST_F(AppModelOperations, TheLoginItemFollowsTheSystemsStatus)
{
    struct Case {
        const char* name;
        bool enable;
        LoginItem::Status after;
        std::optional<QString> failure;
        bool launchAtLogin;
        std::optional<QString> message;
        int settingsOpened;
    };
    // Per case: whether to enable, the status the fake reports after registering, an optional
    // failure text, then the expected switch, message and number of times the settings were
    // opened. Needing approval leaves the switch off and opens the settings once; a failure is
    // reported with a prefix and also leaves it off.
    const Case cases[] = {
        { "enabled", true, LoginItem::Status::enabled, std::nullopt, true, std::nullopt, 0 },
        { "needs approval", true, LoginItem::Status::requiresApproval, std::nullopt, false,
            QStringLiteral("Approve Vantorel in your desktop\u2019s Autostart settings."), 1 },
        { "refused", true, LoginItem::Status::enabled, QStringLiteral("The folder could not be created."), false,
            QStringLiteral("Login item: The folder could not be created."), 0 },
        { "switched off", false, LoginItem::Status::notRegistered, std::nullopt, false, std::nullopt, 0 },
    };
    for (const Case& c : cases) {
        // A fresh fake per case. For switching off, the fake starts enabled, so the model launches
        // with the switch on.
        login = FakeLoginItem();
        login.statusAfterRegister = c.after;
        login.failure = c.failure;
        if (!c.enable) login.current = LoginItem::Status::enabled;
        AppModel& model = launch().model;
        // Before the change the switch reflects the fake's starting status: off when enabling, on
        // when switching off.
        EXPECT_EQ(model.launchAtLogin(), !c.enable) << c.name;
        model.setLogin(c.enable);
        EXPECT_EQ(model.launchAtLogin(), c.launchAtLogin) << c.name;
        EXPECT_EQ(model.loginMessage(), c.message) << c.name;
        EXPECT_EQ(login.settingsOpened, c.settingsOpened) << c.name;
    }
}

TEST_F(AppModelOperations, EveryTickIsAnnouncedAlsoWhenNothingChanged)
{
    AppModel& model = launch().model;
    // ticked is raised on each tick, upcomingChanged only when the list changed: two ticks with
    // nothing new give counts of 2 and 0.
    QSignalSpy ticks(&model, &AppModel::ticked);
    QSignalSpy upcoming(&model, &AppModel::upcomingChanged);
    at(T + 1);
    at(T + 2);
    EXPECT_EQ(ticks.count(), 2);
    EXPECT_EQ(upcoming.count(), 0);
}

// The model's own ticks come as each second of the wall clock begins, whatever part of a second
// it started in, and again so once the clock was set: an alert due at a second is on screen as
// that second begins.
TEST_F(AppModelOperations, TheOwnTicksComeAsEachWallClockSecondBegins)
{
    // Parts of a second that doubles hold exactly: the times below are compared exactly.
    wall.set(T + 0.25);
    AppModel& model = launch().model;
    model.addReminder(QStringLiteral("Stand up"), T + 3, 0, QString());
    QList<TimePoint> ticks;
    const QObject listening; // gone before `ticks`: the model outlives the test's body
    // The connection is tied to `listening`, so it is cut when the test's body ends.
    QObject::connect(&model, &AppModel::ticked, &listening, [&] { ticks.append(wall.now()); });
    // Moved on as time passes, the clock runs the model's own timers at their times; nothing
    // else runs meanwhile.
    wall.advance(0.5);
    // From T + 0.25 to T + 0.75 no new second has begun, so there is no tick yet.
    EXPECT_TRUE(ticks.isEmpty());
    // Advancing to T + 3.0 gives ticks at T + 1, T + 2 and T + 3, and the last one shows the
    // reminder due at T + 3.
    wall.advance(2.25);
    EXPECT_EQ(ticks, (QList<TimePoint> { T + 1, T + 2, T + 3 }));
    EXPECT_EQ(onScreen(), QStringLiteral("Stand up"));

    struct Case {
        const char* name;
        double by; // the clock set by so many seconds
    };
    // Setting the clock mid-second and signalling the change realigns the ticks to the new
    // seconds. From T + 3, set ahead by 3600.25, the clock stands at T + 3603.25, so the next
    // ticks come at T + 3604 and T + 3605. Set back by 1800.5 from T + 3605.25, the clock stands
    // at T + 1804.75, so they come at T + 1805 and T + 1806.
    for (const Case& c : { Case { "set ahead", 3600.25 }, Case { "set back", -1800.5 } }) {
        SCOPED_TRACE(c.name);
        const TimePoint from = wall.now() + c.by;
        wall.set(from);
        emit app->events.clockChanged();
        ticks.clear();
        wall.advance(2);
        EXPECT_EQ(ticks, (QList<TimePoint> { std::floor(from) + 1, std::floor(from) + 2 }));
        settle(); // the refresh that the clock's change starts
    }
}

} // namespace
} // namespace vantorel::test
