/*
 * Checks how AlertRuleStore reads and writes its rules in UserDefaults. On first start it returns
 * the defaults and writes nothing until the first change. It takes the lead minutes from the
 * legacy key when the stored rules are missing or cannot be read. Saved rules must survive a
 * reopen through a file, and the user's own settings file must stay untouched, which is checked in
 * a child process. Per-event overrides are keyed by event, cleaned, kept without a write when
 * nothing changes, and removed once every choice is back to its default.
 */
#include "sources/AlertRuleStore.h"

#include "engine/Json.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Carries "/a" as its join link and "/b" in its list of links. Later tests use "/b" as a link the
// occurrence carries and "/z" as one it does not.
AlertOccurrence meeting()
{
    AlertOccurrence o;
    o.id = QStringLiteral("apple:E1");
    o.title = QStringLiteral("Planning");
    o.date = 820000000;
    o.source = QStringLiteral("Work");
    o.joinURL = Url::parse(QStringLiteral("https://meet.example.com/a"));
    o.joinURLs = QList<Url> { *Url::parse(QStringLiteral("https://meet.example.com/b")) };
    return o;
}

// Decodes what the store wrote. The result is nullopt when the key is absent, when the bytes are
// no JSON object, or when fromJson rejects the object.
std::optional<AlertRules> stored(const UserDefaults& defaults)
{
    const auto data = defaults.data(SettingsKeys::alertRules);
    if (!data) return std::nullopt;
    const auto object = Json::parseObject(*data);
    return object ? AlertRules::fromJson(*object) : std::nullopt;
}

} // namespace

TEST(AlertRuleStore, FirstStartWritesNothingUntilTheFirstChange)
{
    UserDefaults defaults(QString {});
    QSignalSpy written(&defaults, &UserDefaults::changed);
    AlertRuleStore store(&defaults);
    EXPECT_EQ(store.value(), AlertRules());
    EXPECT_EQ(written.count(), 0);
    EXPECT_FALSE(defaults.contains(SettingsKeys::alertRules));

    QSignalSpy published(&store, &AlertRuleStore::valueChanged);
    AlertRules rules;
    rules.acceptedOnly = true;
    store.setValue(rules);
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(store.value(), rules);
    EXPECT_EQ(stored(defaults), rules);

    // An equal value is published and saved again.
    defaults.remove(SettingsKeys::alertRules);
    store.setValue(rules);
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(stored(defaults), rules);
}

TEST(AlertRuleStore, LegacyLeadMinutes)
{
    // acceptedOnly is set, but once "overrides" is removed these rules cannot be read, so
    // acceptedOnly is lost along with them.
    AlertRules corrupt = AlertRules();
    corrupt.acceptedOnly = true;
    QJsonObject withoutOverrides = corrupt.toJson();
    withoutOverrides.remove(u"overrides");

    const struct {
        const char* what;
        QVariant legacy;
        QVariant rules;
        QList<qint64> leadMinutes;
    } cases[] {
        { "legacy integer", qlonglong(5), {}, { 5 } },
        { "legacy value kept uncleaned", qlonglong(-30), {}, { -30 } },
        { "legacy double cut towards zero", 7.9, {}, { 7 } },
        { "legacy text is no number", QStringLiteral("5"), {}, { 0 } },
        { "nothing stored", {}, {}, { 0 } },
        { "rules lacking a required key", qlonglong(5), Json::compact(withoutOverrides), { 5 } },
        { "rules that are not JSON", qlonglong(5), QByteArray("{nope"), { 5 } },
        { "rules of the wrong type", qlonglong(5), QStringLiteral("{}"), { 5 } },
    };
    for (const auto& c : cases) {
        UserDefaults defaults(QString {});
        // Sets only the keys the case provides, so "nothing stored" really leaves both keys
        // absent.
        if (c.legacy.isValid()) defaults.set(SettingsKeys::legacyLeadMinutes, c.legacy);
        if (c.rules.isValid()) defaults.set(SettingsKeys::alertRules, c.rules);
        AlertRules expected;
        expected.leadMinutes = c.leadMinutes;
        const AlertRuleStore store(&defaults);
        EXPECT_EQ(store.value(), expected) << c.what; // every other stored setting is lost
    }

    // The migrated value is written with the first change; the legacy key stays.
    UserDefaults defaults(QString {});
    defaults.setInteger(SettingsKeys::legacyLeadMinutes, 5);
    AlertRuleStore store(&defaults);
    AlertRules changed = store.value();
    changed.conferenceOnly = true;
    store.setValue(changed);
    ASSERT_TRUE(stored(defaults));
    EXPECT_EQ(stored(defaults)->leadMinutes, QList<qint64>({ 5 }));
    EXPECT_TRUE(stored(defaults)->conferenceOnly);
    EXPECT_EQ(defaults.integer(SettingsKeys::legacyLeadMinutes), 5);

    // Stored rules win over the legacy key.
    AlertRuleStore later(&defaults);
    EXPECT_EQ(later.value(), changed);
}

TEST(AlertRuleStore, LaterStoreSeesTheSavedValueThroughTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.json");
    AlertRules rules;
    rules.leadMinutes = { 10, 0 };
    // The keywords hold a newline and a non-ASCII letter, so the text must survive the round trip
    // exactly.
    rules.excludedKeywords = u"lunch\n café"_qs;
    EventExclusionRule rule;
    rule.pattern = "OOO";
    rules.exclusionRules = QList<EventExclusionRule> { rule };
    {
        UserDefaults defaults(path);
        AlertRuleStore store(&defaults);
        store.setValue(rules);
        // Stores a per-event override with lead minute 3 under the meeting's eventKey.
        store.update(meeting(), true, QList<qint64> { 3 });
    }
    UserDefaults reopened(path);
    AlertRuleStore later(&reopened);
    EXPECT_EQ(later.value().exclusionRules, rules.exclusionRules);
    EXPECT_EQ(later.value().excludedKeywords, rules.excludedKeywords);
    EXPECT_EQ(later.value().overrides.value(meeting().eventKey()).leadMinutes, QList<qint64>({ 3 }));
}

// The user's own settings file stays untouched. The process opens it once and keeps it, so the
// check runs in a child of this program whose configuration folder is a fresh one.
TEST(AlertRuleStore, WritesOnlyTheStoreItIsGiven)
{
    // The parent branch points VANTOREL_TEST_CONFIG and XDG_CONFIG_HOME at a temporary folder and
    // runs only this test again in a child process. It then checks that the folder holds no
    // entries, hidden ones included. The child branch comes after the return.
    if (!qEnvironmentVariableIsSet("VANTOREL_TEST_CONFIG")) {
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VANTOREL_TEST_CONFIG"), config.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        EXPECT_TRUE(test::childPasses(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=AlertRuleStore.WritesOnlyTheStoreItIsGiven") }, environment));
        EXPECT_EQ(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        return;
    }
    UserDefaults defaults(QString {});
    {
        AlertRuleStore store(&defaults);
        AlertRules rules;
        rules.useWorkHours = true;
        store.setValue(rules);
        store.update(meeting(), true, QList<qint64> { 3 });
    }
    EXPECT_TRUE(stored(defaults) && stored(defaults)->useWorkHours);
    // The standard defaults must resolve into the temporary folder, and the child's writes must
    // not have reached them.
    EXPECT_EQ(UserDefaults::standard().filePath(),
        qEnvironmentVariable("VANTOREL_TEST_CONFIG") + QStringLiteral("/vantorel/settings.json"));
    EXPECT_FALSE(UserDefaults::standard().contains(SettingsKeys::alertRules));
}

TEST(AlertRuleStore, PerEventEdits)
{
    UserDefaults defaults(QString {});
    AlertRuleStore store(&defaults);
    QSignalSpy published(&store, &AlertRuleStore::valueChanged);
    const AlertOccurrence event = meeting();
    AlertOccurrence copy = event;
    // A delivery copy has its own id and a time 600 seconds earlier, with scheduledDate set to the
    // event's time. Overrides set through either one must land on the same entry.
    copy.id = "apple:E1:alert:10";
    copy.date = event.date - 600;
    copy.scheduledDate = event.date;
    const Url carried = *Url::parse("https://meet.example.com/b");
    const Url foreign = *Url::parse("https://meet.example.com/z");

    // A link the occurrence does not carry, and nothing else: nothing at all.
    store.setEventOverride(event, { .preferredMeetingURL = foreign });
    EXPECT_EQ(published.count(), 0);
    EXPECT_TRUE(store.value().overrides.isEmpty());
    EXPECT_FALSE(defaults.contains(SettingsKeys::alertRules));

    // Chosen on a delivery copy: the event's own, saved and published once.
    store.setEventOverride(copy, { .preferredMeetingURL = carried });
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(store.eventOverride(event), (EventAlertOverride { .preferredMeetingURL = carried }));
    EXPECT_EQ(stored(defaults), store.value());

    // A link the occurrence lacks keeps the stored one; the other choices apply, times cleaned.
    store.setEventOverride(event,
        { .leadMinutes = QList<qint64> { 30, 5, 30, -1 }, .preferredMeetingURL = foreign,
            .priority = AlertPriority::urgent });
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(store.value().overrides.size(), 1);
    EXPECT_EQ(store.eventOverride(copy),
        (EventAlertOverride { false, QList<qint64> { 5, 30 }, carried, AlertPriority::urgent }));

    // The same choices again change nothing, and nothing is written.
    defaults.remove(SettingsKeys::alertRules);
    // Unlike setValue, an unchanged override is neither published nor written, so the removed key
    // stays absent.
    store.setEventOverride(copy, *store.eventOverride(copy));
    EXPECT_EQ(published.count(), 2);
    EXPECT_FALSE(defaults.contains(SettingsKeys::alertRules));

    // Dismissing keeps the other choices.
    store.update(copy, true, QList<qint64> { 10 });
    EXPECT_EQ(published.count(), 3);
    EXPECT_EQ(store.eventOverride(event),
        (EventAlertOverride { true, QList<qint64> { 10 }, carried, AlertPriority::urgent }));
    EXPECT_EQ(stored(defaults), store.value());

    // Every choice back to its default removes the entry: the rules apply again.
    store.setEventOverride(event, {});
    EXPECT_EQ(published.count(), 4);
    EXPECT_TRUE(store.value().overrides.isEmpty());
    EXPECT_EQ(stored(defaults), store.value());
    // With the entry gone, the times come from the rules again, and their default is {0}.
    EXPECT_EQ(store.value().times(event), QList<qint64>({ 0 }));
}
