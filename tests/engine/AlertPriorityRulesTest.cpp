/*
 * Checks AlertPriorityRules::infer, which picks a priority from a title plus meeting and break
 * flags, and the 512-grapheme limit on how much of the title is read. It also checks
 * resolvedPriority, where an explicit priority beats inference, and exact raw-value lookups and
 * labels for AlertPriority and AlertTone.
 */
#include "engine/AlertOccurrence.h"
#include "engine/AlertPriorityRules.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace vantorel;

// Break items are always gentle, and titles are folded before matching. The table fixes the rest:
// urgency words with "not"/"no" nearby usually give gentle, and "P0"/"sev0" count only as whole
// words. "FYI", "Information" and "Heads up" count only at the start, as do "Call" and "Calling".
// Meetings default to timeSensitive.
TEST(AlertPriorityRules, Infer)
{
    using P = AlertPriority;
    const struct {
        const char* title;
        bool meeting, isBreak;
        P expected;
    } cases[] = {
        { "URGENT", false, true, P::gentle },
        { "Production outage \u2013 critical", false, false, P::urgent },
        { "Not urgent: lunch", false, false, P::gentle },
        { "Not urgent, but critical", false, false, P::urgent },
        { "Urgent? not urgent", false, false, P::gentle },
        { "No emergency drill", false, false, P::gentle },
        { "Not an emergency", false, false, P::gentle },
        { "URGENCY review", false, false, P::gentle },
        { "P0 incident", false, false, P::urgent },
        { "sev0", false, false, P::urgent },
        { "Sev-1: DB down!", false, false, P::gentle }, // "sev" and "1" are two words
        { "P1 incident", false, false, P::gentle },
        { "Important: standup", false, false, P::urgent },
        { "R\u00e9union URGENTE", false, false, P::gentle }, // folded to "urgente", not "urgent"
        { "\u00dcRGENT matter", false, false, P::urgent }, // accents fold away
        { "\u0130MPORTANT: read", false, false, P::urgent }, // the dotted capital I folds fully
        { "I\u0307MPORTANT", false, false, P::urgent },
        { "SEV\u2080", false, false, P::gentle }, // a subscript digit does not fold to "0"
        { "Lunch", true, false, P::timeSensitive },
        { "Call mom", false, false, P::timeSensitive },
        { "Calling plan", false, false, P::gentle },
        { "Team meetings", false, false, P::gentle },
        { "FYI: new policy", false, false, P::informational },
        { "Information \u2013 office closed", false, false, P::informational },
        { "New policy fyi", false, false, P::gentle },
        { "Heads-up: deploy", false, false, P::informational },
        { "heads up", false, false, P::informational },
        { "Quick heads up", false, false, P::gentle },
        { "", false, false, P::gentle },
        { "", true, false, P::timeSensitive },
        { "!!!", false, false, P::gentle },
    };
    // The fixture strings are UTF-8 literals, so they are decoded before infer sees them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(AlertPriorityRules::infer(QString::fromUtf8(c.title), c.meeting, c.isBreak), c.expected);
    }
}

TEST(AlertPriorityRules, OnlyTheFirst512CharactersCount)
{
    const QString filler = QString("a ").repeated(256); // 512 characters
    EXPECT_EQ(AlertPriorityRules::infer(filler + "urgent", false, false), AlertPriority::gentle);
    // 510 filler characters plus "p0" is exactly 512, so the keyword still lies inside the limit.
    EXPECT_EQ(AlertPriorityRules::infer(filler.left(510) + "p0", false, false), AlertPriority::urgent);
    // Characters are graphemes: 512 accented letters built from two code points each.
    const QString accented = QString::fromUtf8("e\u0301").repeated(511) + " ";
    // 511 accented letters plus a space is 512 graphemes but 1023 UTF-16 units, so "urgent" lies
    // past a limit that counts graphemes.
    EXPECT_EQ(AlertPriorityRules::infer(accented + "urgent", false, false), AlertPriority::gentle);
}

TEST(AlertPriorityRules, ResolvedPriority)
{
    AlertOccurrence chime { .id = "break:chime:1", .title = "URGENT", .date = 0, .source = "Chime" };
    // The "break:chime:" id makes this a break, so the URGENT title still infers gentle until an
    // explicit priority is set.
    EXPECT_EQ(chime.resolvedPriority(), AlertPriority::gentle);
    chime.priority = AlertPriority::urgent;
    EXPECT_EQ(chime.resolvedPriority(), AlertPriority::urgent);
    const AlertOccurrence meeting { .id = "apple:1:alert:5", .title = "Lunch", .date = 0, .source = "Work" };
    // The ":alert:5" lead copy still counts as a meeting, so a keyword-free title infers
    // timeSensitive.
    EXPECT_EQ(meeting.resolvedPriority(), AlertPriority::timeSensitive);
}

TEST(AlertPriority, RawValuesAndLabels)
{
    // Raw-value lookup is exact and case-sensitive, and unknown names such as "high" give nullopt.
    EXPECT_EQ(alertPriorityFromRawValue(u"timeSensitive"), AlertPriority::timeSensitive);
    EXPECT_EQ(alertPriorityFromRawValue(u"high"), std::nullopt);
    EXPECT_EQ(label(AlertPriority::urgent), "High priority");
    EXPECT_EQ(alertToneFromRawValue(u"breakTime"), AlertTone::breakTime);
    EXPECT_EQ(alertToneFromRawValue(u"BreakTime"), std::nullopt);
    EXPECT_EQ(label(AlertTone::startingNow), "Meeting time");
}
