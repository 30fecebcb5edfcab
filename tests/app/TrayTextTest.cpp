/*
 * Checks TrayText's two formatters against tables of input and expected text. title collapses
 * every run of whitespace, line and no-break separators included, into one space. It falls back to
 * "Untitled event" when nothing is left and shows "Event" whenever private titles are on. It
 * shortens to the limit, counted in characters a user sees, with an ellipsis as the last one.
 * countdown rounds the time left up to whole minutes and names at most two units; countdownChanges
 * gives the moment that rounded count next drops.
 */
#include "app/TrayText.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// A limit of 24 on 30 characters keeps 23 and adds the ellipsis, so the result is exactly 24 long;
// at 30 the title fits unchanged, and even a limit of 1 keeps the first character before the
// ellipsis.
TEST(TrayTextTest, Titles)
{
    const QString thirty = QStringLiteral("Quarterly planning with design"); // 30 characters
    // One family emoji built from several code points joined together, which the limit counts as a
    // single character.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    const struct {
        QString title;
        bool privateTitles;
        int limit;
        QString expected;
    } rows[] = {
        { QStringLiteral("  Team \t  sync\n "), false, 48, QStringLiteral("Team sync") },
        { QStringLiteral("Team\u2028\u00A0sync"), false, 48, QStringLiteral("Team sync") },
        { QStringLiteral("    "), false, 48, QStringLiteral("Untitled event") },
        { QString(), false, 24, QStringLiteral("Untitled event") },
        { QStringLiteral("Team sync"), true, 48, QStringLiteral("Event") },
        { QStringLiteral("Team sync"), true, 24, QStringLiteral("Event") },
        { QStringLiteral("   "), true, 24, QStringLiteral("Event") },
        { thirty, false, 24, thirty.left(23) + QChar(0x2026) },
        { thirty, false, 48, thirty },
        { thirty, false, 30, thirty },
        { thirty, false, 29, thirty.left(28) + QChar(0x2026) },
        { thirty, false, 1, QStringLiteral("Q…") },
        // Characters are what the user sees: an emoji family is one.
        { family.repeated(30), false, 24, family.repeated(23) + QChar(0x2026) },
        { family.repeated(24), false, 24, family.repeated(24) },
    };
    for (const auto& row : rows)
        EXPECT_EQ(TrayText::title(row.title, row.privateTitles, row.limit), row.expected) << row.title.toStdString();
}

// Time left is rounded up to whole minutes: 0.5 s and 60 s show 1m, 61 s shows 2m, and 59 min 30 s
// rounds to 60 min and shows 1h. From one day on the minutes are dropped, so 1450 min shows 1d.
TEST(TrayTextTest, Countdowns)
{
    const TimePoint now = 800000000;
    const struct {
        double seconds;
        const char* expected;
    } rows[] = {
        { 0, "Now" }, { -1, "Now" }, { -86400, "Now" }, { 0.5, "1m" }, { 30, "1m" }, { 60, "1m" }, { 61, "2m" },
        { 7 * 60, "7m" }, { 59 * 60, "59m" }, { 59 * 60 + 30, "1h" }, { 60 * 60, "1h" }, { 90 * 60, "1h 30m" },
        { 1439 * 60, "23h 59m" }, { 1440 * 60, "1d" }, { 1450 * 60, "1d" }, { 1500 * 60, "1d 1h" },
        { (2 * 1440 + 3 * 60 + 59) * 60, "2d 3h" }, { 14 * 86400, "14d" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(TrayText::countdown(now + row.seconds, now), QLatin1String(row.expected)) << row.seconds;
    // A NaN date reads Now, as every date not after now does.
    EXPECT_EQ(TrayText::countdown(std::nan(""), now), QStringLiteral("Now"));
}

// The change comes when the rounded minutes left drop by one: with 60.25 s left the text shows 2m
// and becomes 1m after 0.25 s. At or past the date the text stays Now, so the change time is
// infinite. The text may look the same across the step: 1450 min 10 s shows 1d before and after.
TEST(TrayTextTest, TheCountdownStandsUntilItsNextChange)
{
    const TimePoint now = 800000000;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double left;
        double changes; // seconds from now; the text stands until then
    } rows[] = {
        { 0, inf }, { -30, inf }, { 0.5, 0.5 }, { 60, 60 }, { 60.25, 0.25 }, { 61, 1 }, { 90 * 60, 60 },
        { 90 * 60 + 59, 59 }, { 1450 * 60 + 10, 10 },
    };
    for (const auto& row : rows) {
        const TimePoint date = now + row.left;
        const TimePoint changes = TrayText::countdownChanges(date, now);
        EXPECT_EQ(changes - now, row.changes) << row.left;
        // An infinite change time has no moment just before it to compare.
        if (std::isinf(changes)) continue;
        // A millisecond before the change the text is still what it was at now.
        EXPECT_EQ(TrayText::countdown(date, changes - 0.001), TrayText::countdown(date, now)) << row.left;
        // At the change the rounded minutes left are one fewer than at now.
        EXPECT_EQ(std::ceil((date - changes) / 60), std::ceil((date - now) / 60) - 1) << row.left;
    }
}

} // namespace
