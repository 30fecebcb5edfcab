/*
 * Tests the priority classifier against a fake language model, a fake clock and in-memory
 * defaults. Each test calls prepare with occurrences and a time, then inspects or answers the fake
 * model's requests and reads back status text, the priority from applying and the revision.
 * Together they pin down which gates let the model be asked, what a request carries, how
 * candidates are chosen and batched, how model grades merge with rule grades, when the cache is
 * kept or emptied, and how cancellation, late answers and a five-minute back-off behave.
 */
#include "app/AlertPriorityClassifier.h"

#include "engine/AlertPriorityRules.h"
#include "platform/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/FakeLanguageModel.h"
#include "support/Patience.h"
#include "support/TestPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Every date below is an offset in seconds from this fixed point.
constexpr TimePoint now = 800'000'000;

// The status texts are compared verbatim, so any change of wording in the classifier must be made
// here too.
const QString ready = "On-device intelligence is ready. Event titles stay on this computer.";
const QString classifying = "Classifying event titles on this computer. Alerts continue using local rules.";
const QString retry = "Local rules are active. On-device classification will retry later.";
const QString off = "On-device intelligence is off. Local rules set alert colors.";

// Every item comes from source "Work"; scheduled is passed only where the event date differs from
// the alert date, as in the candidate window test.
AlertOccurrence item(const QString& id, const QString& title, TimePoint date,
    std::optional<TimePoint> scheduled = std::nullopt)
{
    return AlertOccurrence {
        .id = id, .title = title, .date = date, .source = "Work", .scheduledDate = scheduled
    };
}


// Ids with the "apple:" prefix are treated as meetings: key gives "true:Sync" for meeting("Sync")
// and "false:Sync" for reminder("Sync").
AlertOccurrence meeting(const QString& title, TimePoint date)
{
    return item("apple:" + title, title, date);
}
AlertOccurrence reminder(const QString& title, TimePoint date)
{
    return item("reminder:" + title, title, date);
}

// Members are initialised in declaration order, so the classifier is built last, after the
// defaults, model and clock it is given.
class ClassifierTest : public ::testing::Test {
protected:
    // Answers every request at once with the grade `grades` gives its title (informational
    // for titles it does not know).
    void answerWith(QHash<QString, AlertPriority> grades)
    {
        // The lambda captures grades by value, so it keeps working after answerWith returns; an
        // empty table grades every title informational.
        model.responder
            = [grades](const LanguageModelRequest& r) -> std::optional<FakeLanguageModel::Answer> {
            const QString title = FakeLanguageModel::promptMember(r.prompt, "title");
            return FakeLanguageModel::grade(grades.value(title, AlertPriority::informational));
        };
    }
    // Lets queued work run once; used where nothing should happen, so there is no status change to
    // wait for.
    void waitIdle()
    {
        QTest::qWait(0);
        QCoreApplication::processEvents();
    }
    // Polls until the status matches; ASSERT_TRUE wraps it where later checks would be meaningless
    // without that status.
    bool waitForStatus(const QString& text)
    {
        return test::waitUntil([&] { return classifier->status() == text; });
    }
    // Calls value() on the result, so it throws if applying leaves priority empty; the tests rely
    // on applying always setting one.
    AlertPriority priorityOf(const AlertOccurrence& o) { return classifier->applying(o).priority.value(); }

    UserDefaults defaults { QString() };
    FakeLanguageModel model;
    test::FakeClock clock { 0, 5000 }; // only its monotonic time matters here
    std::unique_ptr<AlertPriorityClassifier> classifier
        = std::make_unique<AlertPriorityClassifier>(model, clock, defaults);
};

} // namespace

// Each case builds its own fake model and classifier. Before prepare the status is always "Local
// rules are ready.". A missing or non-Boolean setting counts as switched on, so only an explicit
// false, an unsupported system or an availability other than available keeps the single candidate
// from being sent.
TEST_F(ClassifierTest, GatesDecideTheStatusAndWhetherTheModelIsAsked)
{
    using A = LanguageModel::Availability;
    const struct {
        const char* name;
        QVariant setting;
        bool supported;
        A availability;
        QString status;
        bool asks;
    } cases[] = {
        { "setting off", false, true, A::available, off, false },
        { "setting missing", QVariant(), true, A::available, classifying, true },
        { "setting not a Boolean", "no", true, A::available, classifying, true },
        { "old system", true, false, A::available,
            "Local rules are active. Linux offers no on-device model.", false },
        { "device not eligible", true, true, A::deviceNotEligible,
            "Local rules are active. Linux offers no on-device model on this computer.", false },
        { "model not enabled", true, true, A::modelNotEnabled,
            "Local rules are active. Linux offers no on-device model to use for classification.",
            false },
        { "model not ready", true, true, A::modelNotReady,
            "Local rules are active while the on-device model becomes ready.", false },
        { "other reason", true, true, A::other,
            "Local rules are active. On-device intelligence is unavailable.", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLanguageModel m;
        m.supported = c.supported;
        m.modelAvailability = c.availability;
        // The key is removed first so a case without a setting really has none, rather than
        // inheriting the previous case's value.
        defaults.remove("onDevicePriorityEnabled");
        if (c.setting.isValid()) defaults.set("onDevicePriorityEnabled", c.setting);
        AlertPriorityClassifier k(m, clock, defaults);
        EXPECT_EQ(k.status(), "Local rules are ready.");
        // "Drink water" is 60 seconds ahead, well inside the day, so it is the one candidate.
        k.prepare({ reminder("Drink water", now + 60) }, now);
        EXPECT_EQ(k.status(), c.status);
        EXPECT_EQ(m.requests().size(), c.asks ? 1 : 0);
        // Whatever the gate, the rules give a grade.
        EXPECT_EQ(k.applying(reminder("Urgent fix", now)).priority, AlertPriority::urgent);
    }
}

TEST_F(ClassifierTest, TheLinuxModelIsUnavailableAndTheRulesDecide)
{
    // On Linux the default model is never usable, so the status, unavailability and modelExists
    // all report that, and the grades come from the rules: a meeting is timeSensitive and an
    // "FYI:" reminder is informational.
    AlertPriorityClassifier k(LanguageModel::systemDefault(), clock, defaults);
    k.prepare({ meeting("Weekly sync", now + 60), reminder("FYI: new badge", now + 60) }, now);
    EXPECT_EQ(k.status(), "Local rules are active. Linux offers no on-device model.");
    EXPECT_EQ(k.unavailability(), k.status());
    EXPECT_FALSE(k.modelExists());
    EXPECT_EQ(k.applying(meeting("Weekly sync", now + 60)).priority, AlertPriority::timeSensitive);
    EXPECT_EQ(k.applying(reminder("FYI: new badge", now + 60)).priority, AlertPriority::informational);
}

TEST_F(ClassifierTest, RequestCarriesInstructionsPromptAndSchema)
{
    // With an empty table every answer is informational, so both requests complete and the status
    // reaches ready.
    answerWith({});
    // The title is 604 characters long; the prompt carries only its first 512.
    const QString longTitle = QString(600, u'a') + "tail";
    classifier->prepare({ meeting("Design review", now + 10), reminder(longTitle, now + 20) }, now);
    waitForStatus(ready);
    ASSERT_EQ(model.requests().size(), 2);

    const LanguageModelRequest& first = model.requests()[0];
    // Pinning the length, line count and both ends means any edit to the instructions must update
    // these numbers.
    EXPECT_EQ(first.instructions.size(), 594);
    EXPECT_EQ(first.instructions.split('\n').size(), 14);
    EXPECT_TRUE(first.instructions.startsWith("Classify a reminder's visual priority, not health severity."));
    EXPECT_TRUE(first.instructions.endsWith("Review non-urgent tickets -> timeSensitive"));
    EXPECT_TRUE(first.includeSchemaInPrompt);
    EXPECT_TRUE(first.greedy);
    // The prompt is compact JSON naming the kind and the title, with "calendar event" for a
    // meeting and "reminder" otherwise.
    EXPECT_EQ(first.prompt, R"({"kind":"calendar event","title":"Design review"})");

    const QJsonObject reminderPrompt = QJsonDocument::fromJson(model.requests()[1].prompt).object();
    EXPECT_EQ(reminderPrompt.keys(), (QStringList { "kind", "title" }));
    EXPECT_EQ(reminderPrompt["kind"].toString(), "reminder");
    EXPECT_EQ(reminderPrompt["title"].toString(), QString(512, u'a'));

    // The schema limits the grade to the four priorities in ascending order and requires both
    // purpose and priority; answers breaking this count as failures in the back-off test.
    const QJsonObject priority = first.schema["properties"]["priority"].toObject();
    EXPECT_EQ(
        priority["enum"].toArray(), (QJsonArray { "informational", "gentle", "timeSensitive", "urgent" }));
    EXPECT_EQ(first.schema["required"].toArray(), (QJsonArray { "purpose", "priority" }));
    // Every title gets the same session setup: nothing is carried from one to the next.
    EXPECT_EQ(model.requests()[1].instructions, first.instructions);
    EXPECT_EQ(model.requests()[1].schema, first.schema);
}

TEST_F(ClassifierTest, KeysCountCharactersNotCodeUnitsAndSeparateMeetings)
{
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // one character
    const QString base = QString(511, u'x');
    // A key is "true:" or "false:" plus the title cut to 512 characters. Here family counts as one
    // character, so 511 x's plus family make 512 and the trailing "A" is dropped.
    EXPECT_EQ(AlertPriorityClassifier::key(reminder(base + family + "A", 0)), "false:" + base + family);
    EXPECT_EQ(AlertPriorityClassifier::key(meeting("Sync", 0)), "true:Sync");
    EXPECT_EQ(AlertPriorityClassifier::key(reminder("Sync", 0)), "false:Sync");
}

TEST_F(ClassifierTest, CandidatesAreNearNonBreakItemsByAlertDate)
{
    answerWith({});
    // The window reaches exactly one day ahead (now + 86400 is in, now + 86401 is out) and an item
    // an hour past still counts. Ids "break" and "break:..." are never sent. "Early alert" alerts
    // at now + 60, but its event at now + 90000 is outside the window. Requests go out in
    // alert-date order, so the past item comes first.
    classifier->prepare(
        {
            reminder("Too far", now + 86401),
            reminder("At the horizon", now + 86400),
            reminder("Started an hour ago", now - 3600),
            // The event date decides, not the alert date.
            item("reminder:lead", "Early alert for a far event", now + 60, now + 90000),
            item("break", "Break", now + 10),
            item("break:chime:6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "Chime", now + 20),
            item("break:preview:X", "Preview break", now + 30),
        },
        now);
    waitForStatus(ready);
    EXPECT_EQ(model.requestedTitles(), (QStringList { "Started an hour ago", "At the horizon" }));
}

TEST_F(ClassifierTest, OnlyTheThirtyTwoEarliestAreCandidatesInStableOrder)
{
    model.responder
        = [](const LanguageModelRequest&) { return FakeLanguageModel::grade(AlertPriority::urgent); };
    // There are 42 items. A stable sort by alert date puts "Task 0", "Tie A" and "Tie B" (all at
    // now) first, then "Task 1" onward; the first 32 reach up to "Task 29".
    QList<AlertOccurrence> items;
    for (int i = 39; i >= 0; --i) // given latest first
        items.append(reminder(QString("Task %1").arg(i), now + 60 * i));
    // Same alert date as "Task 0": kept after it, in input order.
    items.append(reminder("Tie A", now));
    items.append(reminder("Tie B", now));
    // Batches of twelve need three prepares to cover 32 titles: 12, 12 and 8 requests.
    for (int pass = 0; pass < 3; ++pass) {
        classifier->prepare(items, now);
        waitForStatus(ready);
    }
    QStringList expected { "Task 0", "Tie A", "Tie B" };
    for (int i = 1; i < 30; ++i)
        expected.append(QString("Task %1").arg(i));
    EXPECT_EQ(model.requestedTitles(), expected);
    EXPECT_EQ(priorityOf(reminder("Task 29", now)), AlertPriority::urgent);
    // Task 30 is outside the 32, so its grade comes from the rules.
    EXPECT_EQ(priorityOf(reminder("Task 30", now)), AlertPriority::gentle); // not a candidate: rules
}

// The model hands the same list every second; an item of it that comes within the day as time
// passes becomes a candidate at that second, and a list in its place is looked at afresh.
TEST_F(ClassifierTest, TheSameListGainsCandidatesAsTimePasses)
{
    model.responder
        = [](const LanguageModelRequest&) { return FakeLanguageModel::grade(AlertPriority::urgent); };
    const QList<AlertOccurrence> items { reminder("Soon", now + 60), reminder("Tomorrow", now + 86'400 + 30),
        reminder("Later", now + 86'400 + 90) };
    const QList<const AlertOccurrence*> list { &items[0], &items[1], &items[2] };
    // "Tomorrow" is at now + 86430, so it enters the one-day window once 30 seconds have passed
    // (86430 - 30 = 86400); "Later" enters at 90. Earlier titles are already cached and are not
    // asked again.
    const std::pair<double, QStringList> steps[] = {
        { 0, { "Soon" } },
        { 29, { "Soon" } },
        { 30, { "Soon", "Tomorrow" } },
        { 89, { "Soon", "Tomorrow" } },
        { 90, { "Soon", "Tomorrow", "Later" } },
    };
    for (const auto& [seconds, titles] : steps) {
        classifier->prepare(list, now + seconds);
        waitForStatus(ready);
        EXPECT_EQ(model.requestedTitles(), titles) << seconds;
    }
    const QList<AlertOccurrence> other { reminder("Other", now + 60) };
    // A different list with the same time is looked at afresh, so its one item is asked.
    classifier->prepare(QList<const AlertOccurrence*> { &other[0] }, now + 90);
    waitForStatus(ready);
    EXPECT_EQ(model.requestedTitles().last(), "Other");
}

TEST_F(ClassifierTest, BatchesOfTwelveAndOneRequestPerKey)
{
    model.responder
        = [](const LanguageModelRequest&) { return FakeLanguageModel::grade(AlertPriority::urgent); };
    // The 22 items hold 21 distinct keys: the second "Task 0" reminder shares a key with the
    // first, while the meeting named "Task 0" has its own.
    QList<AlertOccurrence> items;
    for (int i = 0; i < 20; ++i)
        items.append(reminder(QString("Task %1").arg(i), now + i));
    items.append(reminder("Task 0", now + 1)); // same key as Task 0, in the same batch: sent once
    items.append(meeting("Task 0", now + 101)); // a meeting with that title: its own key
    classifier->prepare(items, now);
    waitForStatus(ready);
    // The first prepare sends only one batch of twelve.
    EXPECT_EQ(model.requests().size(), 12);

    classifier->prepare(items, now);
    waitForStatus(ready);
    // The second prepare sends the remaining nine, for 21 in all. "Task 0" is asked twice, once as
    // a reminder and once as the meeting, and the meeting at now + 101 is the latest item, so it
    // goes last.
    EXPECT_EQ(model.requests().size(), 21);
    EXPECT_EQ(model.requestedTitles().count("Task 0"), 2);
    EXPECT_EQ(FakeLanguageModel::promptMember(model.requests().last().prompt, "kind"), "calendar event");

    // Everything is cached: nothing more is asked.
    classifier->prepare(items, now);
    // Nothing is pending, so there is no status change to wait for; a zero wait shows that no
    // request was made.
    waitIdle();
    EXPECT_EQ(model.requests().size(), 21);
    EXPECT_EQ(classifier->status(), ready);
}

TEST_F(ClassifierTest, ModelAndRuleGradesMerge)
{
    using P = AlertPriority;
    const struct {
        AlertOccurrence occurrence;
        P rule, model, stored;
    } cases[] = {
        { reminder("Urgent: renew passport", now), P::urgent, P::informational, P::urgent },
        { reminder("Urgent: renew licence", now), P::urgent, P::gentle, P::urgent },
        { meeting("Planning", now), P::timeSensitive, P::informational, P::timeSensitive },
        { meeting("Retro", now), P::timeSensitive, P::gentle, P::gentle },
        { meeting("Board review", now), P::timeSensitive, P::urgent, P::urgent },
        { reminder("Drink water", now), P::gentle, P::informational, P::informational },
        { reminder("Stretch", now), P::gentle, P::timeSensitive, P::timeSensitive },
        { reminder("FYI: new menu", now), P::informational, P::gentle, P::gentle },
        { reminder("FYI: photos", now), P::informational, P::informational, P::informational },
        { reminder("Heads up: outage window", now), P::informational, P::urgent, P::urgent },
    };
    QHash<QString, P> grades;
    QList<AlertOccurrence> items;
    for (const auto& c : cases) {
        // The rule column is checked first, so a wrong row fails here rather than as a misleading
        // merge failure.
        ASSERT_EQ(AlertPriorityRules::infer(c.occurrence.title, c.occurrence.isMeeting(), false), c.rule)
            << c.occurrence.title.toStdString();
        grades.insert(c.occurrence.title, c.model);
        items.append(c.occurrence);
    }
    answerWith(grades);
    classifier->prepare(items, now);
    ASSERT_TRUE(waitForStatus(ready));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.occurrence.title.toStdString());
        EXPECT_EQ(AlertPriorityClassifier::merged(c.rule, c.model), c.stored);
        AlertOccurrence given = c.occurrence;
        // A priority already carried by the occurrence is overwritten by the stored grade.
        given.priority = P::urgent; // replaced, whatever it carried
        EXPECT_EQ(classifier->applying(given).priority, c.stored);
    }
}

TEST_F(ClassifierTest, UngradedTitlesTakeTheRuleGrade)
{
    // A title still waiting for its answer, a title past the batch and an occurrence given a
    // priority of its own all read the rules.
    const AlertOccurrence pending = reminder("Sev1 incident review", now + 5);
    classifier->prepare({ pending }, now);
    // One request is open and unanswered, so the status stays classifying.
    ASSERT_EQ(model.openCount(), 1);
    EXPECT_EQ(classifier->status(), classifying);
    AlertOccurrence given = pending;
    given.priority = AlertPriority::informational;
    // While its answer is pending, "Sev1 incident review" takes the rule grade, urgent, even
    // though the occurrence carries informational.
    EXPECT_EQ(classifier->applying(given).priority, AlertPriority::urgent);
    EXPECT_EQ(priorityOf(meeting("Not asked", now)), AlertPriority::timeSensitive);
    // A break chime is never a candidate, so even an "Important" title gets the rules' break
    // grade, gentle.
    EXPECT_EQ(priorityOf(item("break:chime:X", "Important chime", now)), AlertPriority::gentle);
    model.answerOldest(FakeLanguageModel::grade(AlertPriority::urgent));
    EXPECT_EQ(classifier->status(), ready);
}

TEST_F(ClassifierTest, SwitchingOffIgnoresTheCacheAndEmptiesItAtTheNextPrepare)
{
    // Every change of an answer shows in the revision, which callers keep grades by.
    const AlertOccurrence water = reminder("Drink water", now + 10);
    // The revision is read before any answer so that the first grade can be shown to change it.
    const quint64 ungraded = classifier->revision();
    answerWith({ { "Drink water", AlertPriority::urgent } });
    classifier->prepare({ water }, now);
    ASSERT_TRUE(waitForStatus(ready));
    EXPECT_EQ(priorityOf(water), AlertPriority::urgent);
    const quint64 graded = classifier->revision();
    EXPECT_NE(graded, ungraded);

    defaults.setBool("onDevicePriorityEnabled", false);
    // Switching the setting off changes the grade and the revision at once, before any prepare;
    // the prepare that follows sets the off status and empties the cache.
    EXPECT_EQ(priorityOf(water), AlertPriority::gentle);
    EXPECT_NE(classifier->revision(), graded);
    classifier->prepare({ water }, now);
    EXPECT_EQ(classifier->status(), off);

    defaults.setBool("onDevicePriorityEnabled", true);
    EXPECT_EQ(priorityOf(water), AlertPriority::gentle); // the cache was emptied
    EXPECT_NE(classifier->revision(), graded);
    // With no responder the new request stays open; the count of 2 shows that the title was sent
    // again rather than read from the cache.
    model.responder = nullptr;
    classifier->prepare({ water }, now);
    EXPECT_EQ(model.requests().size(), 2); // graded afresh
}

TEST_F(ClassifierTest, AnUnavailableModelKeepsTheCache)
{
    const AlertOccurrence water = reminder("Drink water", now + 10);
    answerWith({ { "Drink water", AlertPriority::urgent } });
    classifier->prepare({ water }, now);
    ASSERT_TRUE(waitForStatus(ready));
    // When the model is not ready, prepare asks nothing but the urgent grade from before is still
    // applied.
    model.modelAvailability = LanguageModel::Availability::modelNotReady;
    classifier->prepare({ water }, now);
    EXPECT_EQ(priorityOf(water), AlertPriority::urgent);
}

TEST_F(ClassifierTest, CacheHoldsOnlyCurrentCandidates)
{
    const AlertOccurrence water = reminder("Drink water", now + 10);
    answerWith({ { "Drink water", AlertPriority::urgent } });
    classifier->prepare({ water }, now);
    ASSERT_TRUE(waitForStatus(ready));
    const quint64 graded = classifier->revision();
    // Preparing without "Drink water" drops its cached grade, so it falls back to the rule grade,
    // gentle, and the revision changes.
    classifier->prepare({ reminder("Other", now + 10) }, now);
    EXPECT_EQ(priorityOf(water), AlertPriority::gentle);
    EXPECT_NE(classifier->revision(), graded);
}

TEST_F(ClassifierTest, AStalePassIsDroppedAfterCancel)
{
    const AlertOccurrence water = reminder("Drink water", now + 10);
    const AlertOccurrence walk = reminder("Walk", now + 20);
    classifier->prepare({ water, walk }, now);
    ASSERT_EQ(model.openCount(), 1);
    // cancel leaves the first request open on the fake model.
    classifier->cancel();

    // A new pass starts at once; the old one still waits for its answer.
    classifier->prepare({ water, walk }, now);
    ASSERT_EQ(model.requests().size(), 2);
    // Answering the cancelled pass stores nothing and sends nothing more: "Drink water" stays on
    // its rule grade.
    model.answerOldest(FakeLanguageModel::grade(AlertPriority::urgent)); // the stale answer
    EXPECT_EQ(priorityOf(water), AlertPriority::gentle);
    EXPECT_EQ(model.requests().size(), 2); // the stale pass asked nothing more

    // The stale pass did not clear the new pass's handle: no third pass starts meanwhile.
    classifier->prepare({ water, walk }, now);
    EXPECT_EQ(model.requests().size(), 2);

    // Answering the live pass's first request lets it go on to "Walk", the third request;
    // answering that finishes the pass with both grades stored and the status ready.
    model.answerOldest(FakeLanguageModel::grade(AlertPriority::urgent));
    ASSERT_EQ(model.requests().size(), 3);
    EXPECT_EQ(FakeLanguageModel::promptMember(model.requests().last().prompt, "title"), "Walk");
    model.answerOldest(FakeLanguageModel::grade(AlertPriority::timeSensitive));
    EXPECT_EQ(priorityOf(water), AlertPriority::urgent);
    EXPECT_EQ(priorityOf(walk), AlertPriority::timeSensitive);
    EXPECT_EQ(classifier->status(), ready);
}

TEST_F(ClassifierTest, LateAnswersAreDiscarded)
{
    const AlertOccurrence water = reminder("Drink water", now + 10);
    // Each case changes something while the one request is open, then answers it urgent; the
    // answer must be thrown away and no request left open.
    const struct {
        const char* name;
        std::function<void()> meanwhile;
    } cases[] = {
        { "setting switched off", [&] { defaults.setBool("onDevicePriorityEnabled", false); } },
        { "no longer a candidate", [&] { classifier->prepare({ reminder("Other", now + 5) }, now); } },
        { "empty candidate list", [&] { classifier->prepare(QList<AlertOccurrence>(), now); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh classifier per case means no cache carries over; the setting is removed before
        // prepare (so it counts as on) and again after the answer, so priorityOf reads with it on.
        classifier = std::make_unique<AlertPriorityClassifier>(model, clock, defaults);
        defaults.remove("onDevicePriorityEnabled");
        classifier->prepare({ water }, now);
        ASSERT_EQ(model.openCount(), 1);
        c.meanwhile();
        model.answerOldest(FakeLanguageModel::grade(AlertPriority::urgent));
        defaults.remove("onDevicePriorityEnabled");
        EXPECT_EQ(priorityOf(water), AlertPriority::gentle);
        EXPECT_EQ(model.openCount(), 0);
    }
}

TEST_F(ClassifierTest, AnEmptyCandidateListCancelsAndStillSetsTheStatus)
{
    classifier->prepare({ reminder("Drink water", now + 10) }, now);
    ASSERT_EQ(classifier->status(), classifying);
    // An empty list cancels the open pass and sets ready at once; the cancelled answer then
    // changes nothing, and the next candidate is sent straight away.
    classifier->prepare(QList<AlertOccurrence>(), now);
    EXPECT_EQ(classifier->status(), ready);
    model.answerOldest(FakeLanguageModel::grade(AlertPriority::urgent));
    EXPECT_EQ(classifier->status(), ready);
    // Idle again: a new candidate is asked for at once.
    classifier->prepare({ reminder("Walk", now + 10) }, now);
    EXPECT_EQ(model.requests().size(), 2);
}

TEST_F(ClassifierTest, AFailedRequestBacksOffForFiveMinutes)
{
    const QList<AlertOccurrence> items
        = { reminder("Drink water", now + 10), reminder("Walk", now + 20), reminder("Read", now + 30) };
    const struct {
        const char* name;
        FakeLanguageModel::Answer answer;
    } cases[] = {
        { "model error", FakeLanguageModel::failure() },
        { "grade outside the four", FakeLanguageModel::gradeText("critical") },
        { "no purpose", QJsonObject { { "priority", "urgent" } } },
        { "grade not text", QJsonObject { { "purpose", "x" }, { "priority", 3 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        classifier = std::make_unique<AlertPriorityClassifier>(model, clock, defaults);
        const qsizetype before = model.requests().size();
        classifier->prepare(items, now);
        model.answerOldest(FakeLanguageModel::grade(AlertPriority::urgent));
        // The first answer is kept. The second, a failure of any of the four kinds, ends the pass
        // before "Read" and starts the back-off.
        model.answerOldest(c.answer); // the pass stops here; "Read" is not asked
        EXPECT_EQ(classifier->status(), retry);
        EXPECT_EQ(model.requests().size(), before + 2);
        EXPECT_EQ(priorityOf(items[0]), AlertPriority::urgent); // kept
        EXPECT_EQ(priorityOf(items[1]), AlertPriority::gentle);

        // After 299 monotonic seconds prepare still asks nothing; at 300 it resumes with "Walk",
        // then "Read", and the status returns to ready. Each case uses a new classifier, so
        // earlier back-offs do not carry over.
        clock.advanceMonotonic(299);
        classifier->prepare(items, now + 299);
        EXPECT_EQ(model.requests().size(), before + 2);
        EXPECT_EQ(classifier->status(), retry);
        clock.advanceMonotonic(1);
        classifier->prepare(items, now + 300);
        ASSERT_EQ(model.requests().size(), before + 3);
        EXPECT_EQ(FakeLanguageModel::promptMember(model.requests().last().prompt, "title"), "Walk");
        model.answerOldest(FakeLanguageModel::grade(AlertPriority::gentle));
        model.answerOldest(FakeLanguageModel::grade(AlertPriority::gentle));
        EXPECT_EQ(classifier->status(), ready);
    }
}

TEST_F(ClassifierTest, AFailureAfterCancelLeavesNoTrace)
{
    classifier->prepare({ reminder("Drink water", now + 10) }, now);
    classifier->cancel();
    // The failure belongs to a cancelled pass, so the status stays classifying, no back-off
    // starts, and the next prepare asks again at once.
    model.answerOldest(FakeLanguageModel::failure());
    EXPECT_EQ(classifier->status(), classifying);
    classifier->prepare({ reminder("Drink water", now + 10) }, now);
    EXPECT_EQ(model.requests().size(), 2); // no back-off
}

TEST_F(ClassifierTest, StatusIsPublishedOnlyWhenItChanges)
{
    QSignalSpy spy(classifier.get(), &AlertPriorityClassifier::statusChanged);
    defaults.setBool("onDevicePriorityEnabled", false);
    classifier->prepare({ reminder("Drink water", now + 10) }, now);
    classifier->prepare({ reminder("Drink water", now + 10) }, now);
    // The setting change and both prepares together publish only one statusChanged, because the
    // second prepare leaves the status at off.
    EXPECT_EQ(spy.size(), 1);
    EXPECT_EQ(classifier->status(), off);
}

TEST_F(ClassifierTest, APassOutlivingItsClassifierEndsQuietly)
{
    classifier->prepare({ reminder("Drink water", now + 10), reminder("Walk", now + 20) }, now);
    // The classifier is destroyed with a request open; answering it afterwards must send no second
    // request and leave nothing open.
    classifier.reset();
    model.answerOldest(FakeLanguageModel::grade(AlertPriority::urgent));
    EXPECT_EQ(model.requests().size(), 1);
    EXPECT_EQ(model.openCount(), 0);
}

TEST_F(ClassifierTest, RuleGradesAreKeptPerTitleAndKind)
{
    // The same title as a meeting, a reminder and a break, asked twice each in turn: the kept
    // grade of one kind never answers for another.
    const AlertOccurrence kinds[] = {
        meeting("Weekly review", now + 10),
        reminder("Weekly review", now + 10),
        item("break:work", "Weekly review", now + 10),
        meeting("Drink water", now + 10),
        reminder("Drink water", now + 10),
        item("break:chime:X", "Drink water", now + 10),
    };
    // The second round reads grades kept from the first, so a grade kept under one kind answering
    // for another kind would fail here.
    for (int round = 0; round < 2; ++round) {
        for (const AlertOccurrence& o : kinds) {
            SCOPED_TRACE((o.id + " round " + QString::number(round)).toStdString());
            EXPECT_EQ(
                priorityOf(o), AlertPriorityRules::infer(o.title, o.isMeeting(), o.id.startsWith("break")));
        }
    }
    // The kinds do grade differently, or the table above would show nothing.
    EXPECT_NE(priorityOf(kinds[3]), priorityOf(kinds[5]));
}
