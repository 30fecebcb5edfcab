// A file whose one event neither repeats nor moves an instance is known to have ended from its
// lines alone; every other file is parsed. The end the lines promise must never come before the
// end the parsed record gives, in any zone the user may be in.
#include "CalendarFolderFixture.h"
#include "calendar/CalendarItemParser.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// A file as sync tools write them: a zone definition, folded notes, attendees, an alarm.
QByteArray synced(const QByteArray& eventLines)
{
    // Builds a whole calendar around `eventLines`, written the way sync tools write them. It has a
    // VTIMEZONE whose DAYLIGHT and STANDARD parts carry their own RRULE lines, a DESCRIPTION
    // continued on a line that begins with a space, an attendee and a VALARM. The "synced" case
    // expects this file to be taken as lone. So the quick reader must not count the zone's yearly
    // RRULEs as the event repeating, must join the folded note, and must step over the alarm.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example Corp//Calendar 2.4//EN\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\n"
           "TZOFFSETTO:+0200\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
           "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
           "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
           "END:VTIMEZONE\r\nBEGIN:VEVENT\r\n"
        + eventLines
        + "SUMMARY:Design review\r\nDESCRIPTION:Agenda:\\n- status risks milestones budget hiring customer\r\n"
          " s release\\n\\nJoin: https://meet.example.com/abc-defg-hij\r\n"
          "ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:me@example.com\r\n"
          "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
          "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Event lines starting at 01:30 and ending at 03:00 Berlin time on 19 February 2024. That date
// falls in the STANDARD part at +0100, so the event runs from 00:30 to 02:00 UTC. The same lines
// serve both the lone "synced" case and, with a weekly RRULE appended, the "repeating" case. The
// two cases differ only in that one line.
const QByteArray berlin = "UID:lone-1@example.com\r\nDTSTART;TZID=Europe/Berlin:20240219T013000\r\n"
                          "DTEND;TZID=Europe/Berlin:20240219T030000\r\n";

// One file under test. `name` becomes the test's name through caseName in the instantiation below,
// and `text` holds the file's exact bytes.
struct Case {
    const char* name;
    QByteArray text;
    // Whether CalendarItemParser::loneEvent must return a value for `text`. False means the file
    // must be left to the full parse.
    bool lone;
};

// Cases that must be taken come first, then cases that must be refused. A refused file is only
// checked for refusal. A taken one is also parsed and compared in every zone below. That includes
// the odd ones: an end before the start, an end that is a time after an all-day start, and zone
// offsets at the edge of what a definition can write.
const Case cases[] = {
    { "synced", synced(berlin), true },
    { "utc", event("UID:u\r\nDTSTART:20240110T090000Z\r\nDTEND:20240110T100000Z\r\n"), true },
    { "floating", event("UID:f\r\nDTSTART:20240110T233000\r\nDTEND:20240111T003000\r\n"), true },
    { "without an end", event("UID:n\r\nDTSTART:20240110T233000\r\n"), true },
    { "all day", event("UID:d\r\nDTSTART;VALUE=DATE:20240110\r\nDTEND;VALUE=DATE:20240113\r\n"), true },
    { "all day without an end", event("UID:d1\r\nDTSTART;VALUE=DATE:20240110\r\n"), true },
    { "day started, time ended", event("UID:dt\r\nDTSTART;VALUE=DATE:20240110\r\nDTEND:20240110T120000Z\r\n"), true },
    { "ends before it starts", event("UID:b\r\nDTSTART:20240110T090000Z\r\nDTEND:20240109T090000Z\r\n"), true },
    { "names in lower case", event("uid:lc\r\ndtstart:20240110T090000Z\r\ndtend:20240112T090000Z\r\n"), true },
    // A zone only the file defines, at the furthest offset a definition can give.
    { "far zone of the file",
        calendar("BEGIN:VTIMEZONE\r\nTZID:Far/East\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:-9959\r\n"
                 "TZOFFSETTO:-9959\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                 "BEGIN:VEVENT\r\nUID:far\r\nDTSTART;TZID=Far/East:20240110T090000\r\n"
                 "DTEND;TZID=Far/East:20240110T100000\r\nEND:VEVENT\r\n"),
        true },
    { "components in lower case",
        "begin:vcalendar\r\nbegin:vevent\r\nUID:l\r\nDTSTART:20240110T090000Z\r\nend:vevent\r\nend:vcalendar\r\n", true },
    { "folded UID", event("UID:folded-\r\n uid@example.com\r\nDTSTART:20240110T090000Z\r\n"), true },
    { "byte order mark, carriage returns alone",
        "\xEF\xBB\xBF" "BEGIN:VCALENDAR\rBEGIN:VEVENT\rUID:cr\rDTSTART:20240110T090000Z\rEND:VEVENT\rEND:VCALENDAR\r",
        true },
    { "UID outside Latin-1", event("UID:old-€\r\nDTSTART:20240110T090000Z\r\n"), true },

    // libical folds a line beginning with a blank into an empty line only when that one ends in a
    // carriage return and a line feed: here the rule is read inside the event, not the alarm.
    { "a rule after an empty line, the lines ended by CR LF",
        event("UID:r\r\nDTSTART:20240110T090000Z\r\n\r\n BEGIN:VALARM\r\nRRULE:FREQ=WEEKLY\r\n\r\n END:VALARM\r\n"), true },
    // Zone offsets as most zones write them, up to the furthest.
    { "an offset with seconds",
        calendar("BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+053030\r\n"
                 "TZOFFSETTO:-995959\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                 "BEGIN:VEVENT\r\nUID:z\r\nDTSTART;TZID=Z:20240110T090000\r\nEND:VEVENT\r\n"),
        true },

    { "repeating", synced(berlin + "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n"), false },
    { "repeating, the name ended by a blank", event("UID:r\r\nDTSTART:20240110T090000Z\r\nRRULE :FREQ=DAILY\r\n"), false },
    { "a rule after an empty line ended by a line feed",
        event("UID:r\r\nDTSTART:20240110T090000Z\r\n\n BEGIN:VALARM\r\nRRULE:FREQ=WEEKLY\r\n\n END:VALARM\r\n"), false },
    { "a rule after an empty line ended by a carriage return",
        "BEGIN:VCALENDAR\rBEGIN:VEVENT\rUID:r\rDTSTART:20240110T090000Z\r\r BEGIN:VALARM\rRRULE:FREQ=WEEKLY\r\r END:VALARM\r"
        "END:VEVENT\rEND:VCALENDAR\r",
        false },
    { "a second event after an empty line ended by a line feed",
        calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240110T090000Z\r\nEND:VEVENT\r\n\n BEGIN:VTIMEZONE\r\n"
                 "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20270105T090000Z\r\nEND:VEVENT\r\n\n END:VTIMEZONE\r\n"),
        false },
    { "an empty line emptied by a fold, then a blank",
        event("UID:r\r\nDTSTART:20240110T090000Z\r\n\r\n \n BEGIN:VALARM\r\nRRULE:FREQ=WEEKLY\r\n\n END:VALARM\r\n"), false },
    // libical takes a zone's offset unchecked: these put a long-past time in the window.
    { "an offset of hundreds of hours",
        calendar("BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:-9900000\r\n"
                 "TZOFFSETTO:-9900000\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                 "BEGIN:VEVENT\r\nUID:z\r\nDTSTART;TZID=Z:20240110T090000\r\nEND:VEVENT\r\n"),
        false },
    { "an offset written in seconds",
        calendar("BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:-43200\r\n"
                 "TZOFFSETTO:-43200\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                 "BEGIN:VEVENT\r\nUID:z\r\nDTSTART;TZID=Z:20240110T090000\r\nEND:VEVENT\r\n"),
        false },
    { "an offset of 60 minutes",
        calendar("BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0060\r\n"
                 "TZOFFSETTO:+0060\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                 "BEGIN:VEVENT\r\nUID:z\r\nDTSTART;TZID=Z:20240110T090000\r\nEND:VEVENT\r\n"),
        false },
    { "an offset with parameters",
        calendar("BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nTZOFFSETFROM;X-A=1:+0100\r\n"
                 "TZOFFSETTO:+0100\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                 "BEGIN:VEVENT\r\nUID:z\r\nDTSTART;TZID=Z:20240110T090000\r\nEND:VEVENT\r\n"),
        false },
    // libical lets a backslash keep a colon from ending the parameters: its UID is "shared-uid".
    { "a UID whose parameters hold an escaped colon",
        event("UID;X-A=x\\:y:shared-uid\r\nDTSTART:20240110T090000Z\r\n"), false },
    { "a UID with parameters", event("UID;X-A=1:u\r\nDTSTART:20240110T090000Z\r\n"), false },
    // libical loses the value after a parameter it cannot read.
    { "a start with a parameter without a value", event("UID:q\r\nDTSTART;X:20240110T090000Z\r\n"), false },
    { "a start with a parameter holding a control character",
        event("UID:q\r\nDTSTART;X-A=\x05:20240110T090000Z\r\n"), false },
    { "a start whose parameters hold an escaped colon",
        event("UID:q\r\nDTSTART;X-A=\\:20240110T090000Z\r\n"), false },
    { "repeating, in lower case", event("UID:r\r\nDTSTART:20240110T090000Z\r\nrrule:FREQ=DAILY\r\n"), false },
    { "repeating, the name folded", event("UID:r\r\nDTSTART:20240110T090000Z\r\nRR\r\n ULE:FREQ=DAILY\r\n"), false },
    { "extra dates", event("UID:r\r\nDTSTART:20240110T090000Z\r\nRDATE:20270110T090000Z\r\n"), false },
    { "excluded dates", event("UID:r\r\nDTSTART:20240110T090000Z\r\nEXDATE:20240110T090000Z\r\n"), false },
    { "excluding rule", event("UID:r\r\nDTSTART:20240110T090000Z\r\nEXRULE:FREQ=DAILY\r\n"), false },
    { "moved instance", event("UID:r\r\nRECURRENCE-ID:20240110T090000Z\r\nDTSTART:20270110T090000Z\r\n"), false },
    { "length as a duration", event("UID:r\r\nDTSTART:20240110T090000Z\r\nDURATION:P9999W\r\n"), false },
    { "two events",
        calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240110T090000Z\r\nEND:VEVENT\r\n"
                 "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20270110T090000Z\r\nEND:VEVENT\r\n"),
        false },
    { "an event and a to-do",
        calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240110T090000Z\r\nEND:VEVENT\r\n"
                 "BEGIN:VTODO\r\nUID:t\r\nDUE:20270110T090000Z\r\nEND:VTODO\r\n"),
        false },
    { "a to-do", todo("UID:t\r\nDTSTART:20240110T090000Z\r\nDUE:20240110T090000Z\r\n"), false },
    { "two calendars", event("UID:a\r\nDTSTART:20240110T090000Z\r\n") + event("UID:b\r\nDTSTART:20240110T090000Z\r\n"),
        false },
    { "a line after the calendar", event("UID:a\r\nDTSTART:20240110T090000Z\r\n") + "X-MORE:1\r\n", false },
    { "a component named after blanks", calendar("BEGIN:\r\r\rVEVENT\r\nUID:a\r\nDTSTART:20240110T090000Z\r\nEND:VEVENT\r\n"),
        false },
    { "never closed", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240110T090000Z\r\nEND:VEVENT\r\n", false },
    { "closed out of turn",
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240110T090000Z\r\nEND:VCALENDAR\r\nEND:VEVENT\r\n",
        false },
    { "a component inside the event",
        event("UID:a\r\nDTSTART:20240110T090000Z\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:20270110T090000Z\r\nEND:VEVENT\r\n"),
        false },
    { "without a UID", event("DTSTART:20240110T090000Z\r\n"), false },
    { "two UIDs", event("UID:a\r\nUID:b\r\nDTSTART:20240110T090000Z\r\n"), false },
    { "an escaped UID", event("UID:a\\,b\r\nDTSTART:20240110T090000Z\r\n"), false },
    // libical drops the blanks that end a line: its UID would not be the one written.
    { "a UID ended by a form feed", event("UID:h\f\nDTSTART:20240110T090000Z\r\n"), false },
    { "a UID ended by a tab", event("UID:h\t\r\nDTSTART:20240110T090000Z\r\n"), false },
    { "a UID with a space", event("UID:a b\r\nDTSTART:20240110T090000Z\r\n"), false },
    { "without a start", event("UID:a\r\nDTEND:20240110T090000Z\r\n"), false },
    { "two starts", event("UID:a\r\nDTSTART:20240110T090000Z\r\nDTSTART:20270110T090000Z\r\n"), false },
    { "a start with separators", event("UID:a\r\nDTSTART:2024-01-10T09:00:00Z\r\n"), false },
    { "a start that is no date", event("UID:a\r\nDTSTART:20240230T090000Z\r\n"), false },
    { "a start at a leap second", event("UID:a\r\nDTSTART:20161231T235960Z\r\n"), false },
    { "a start of no digits", event("UID:a\r\nDTSTART:2O240110T090000Z\r\n"), false },
    { "a period", event("UID:a\r\nDTSTART;VALUE=PERIOD:20240110T090000Z/PT1H\r\n"), false },
    { "an end of two values", event("UID:a\r\nDTSTART:20240110T090000Z\r\nDTEND:20240110T100000Z,20270110T100000Z\r\n"),
        false },
};

// Value-parameterized fixture; each element of `cases` becomes its own test instance.
class LoneEvent : public ::testing::TestWithParam<Case> { };

} // namespace

// Runs once per Case: the quick reader's answer must match the table, and whatever it promises
// must agree with the full parse.
TEST_P(LoneEvent, EndsNoLaterThanItsLinesSay)
{
    const Case& c = GetParam();
    const auto lone = CalendarItemParser::loneEvent(c.text);
    // Both directions count. A file the table expects taken but that is refused fails here just as
    // a wrongly taken one does, so the quick reader cannot quietly grow stricter.
    ASSERT_EQ(lone.has_value(), c.lone);
    // A refused file goes through the full parse anyway, so there is nothing of the quick reader's
    // to compare.
    if (!lone) return;
    CalendarTimeZones zones;
    // A fresh CalendarTimeZones for each case, so zones that one file defines cannot leak into
    // another's parse.
    const auto parsed = CalendarItemParser::parse(c.text, zones, {});
    // Taking a file as lone claims it holds exactly one record. A second event, a to-do or a moved
    // instance would make this fail.
    ASSERT_EQ(parsed.items.size(), 1);
    const CalendarItemRecord& record = parsed.items.front();
    EXPECT_FALSE(record.isTodo);
    EXPECT_EQ(lone->uid, record.uid) << "files of one UID are gathered by it";
    // Floating and all-day times move with the user's zone, so the promise is tried at the
    // extremes. Pacific/Kiritimati is UTC+14, and Etc/GMT+12 is UTC−12, since the Etc names invert
    // the sign. St_Johns and Kathmandu add offsets of a half and three quarters of an hour.
    for (const char* zone : { "UTC", "Pacific/Kiritimati", "Etc/GMT+12", "America/St_Johns", "Asia/Kathmandu" }) {
        SCOPED_TRACE(zone);
        const auto end = record.finalEnd(QTimeZone(zone));
        // A lone event is one that is known to have ended, so its parsed record must give a final
        // end in every zone.
        ASSERT_TRUE(end.has_value());
        // The promised end is an upper bound. An earlier parsed end is fine, but a later one would
        // mean the file could still hold a current event.
        EXPECT_LE(*end, lone->endsBy) << iso(*end).toStdString() << " past " << iso(lone->endsBy).toStdString();
    }
}

// Instantiates LoneEvent once per entry of `cases`, naming each instance from the Case's `name`
// through caseName.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoneEvent, ::testing::ValuesIn(cases), [](const auto& info) { return caseName(info.param.name); });

// What the lines promise must hold whatever stands between them: a lone event's file that
// libical reads as more, as repeating or as ending later is never let go. Two snippets at a time,
// each at any of the event's seams.
TEST(LoneEventAgainstTheParse, HoldsWhateverStandsBetweenItsLines)
{
    // Six lines that make a minimal lone event. Snippets are inserted after any of them, including
    // after END:VCALENDAR.
    const QList<QByteArray> seams {
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", "BEGIN:VEVENT\r\n", "UID:a\r\n", "DTSTART:20240110T090000Z\r\n",
        "END:VEVENT\r\n", "END:VCALENDAR\r\n",
    };
    // Blank lines with each kind of line ending, folds, alarm and zone borders that may be folded
    // into an empty line, and rules, some with a blank before the colon. There are also a second
    // start, a second event with the same UID or another, and later ends. There are 21 snippets in
    // all.
    const QList<QByteArray> snippets {
        "\n",
        "\r",
        "\r\n",
        " X\r\n",
        "\t\r\n",
        "\n BEGIN:VALARM\r\n",
        "\n END:VALARM\r\n",
        "\r\n BEGIN:VALARM\r\n",
        "\r\n END:VALARM\r\n",
        "\n BEGIN:VTIMEZONE\r\n",
        "\n END:VTIMEZONE\r\n",
        "BEGIN:VALARM\r\n",
        "END:VALARM\r\n",
        "RRULE:FREQ=WEEKLY\r\n",
        "RRULE :FREQ=WEEKLY\r\n",
        "\n RRULE:FREQ=WEEKLY\r\n",
        "SEQUENCE:2\r\nDTSTART:20270105T090000Z\r\n",
        "BEGIN:VEVENT\r\nUID:a\r\nSEQUENCE:2\r\nDTSTART:20270105T090000Z\r\nEND:VEVENT\r\n",
        "BEGIN:VEVENT\r\nUID:b\r\nDTSTART:20270105T090000Z\r\nEND:VEVENT\r\n",
        "DTEND:20270105T090000Z\r\n",
        "\n DTEND:20270105T090000Z\r\n",
    };
    // What the quick reader took: the check below holds only for those.
    QSet<QByteArray> taken;
    // Checks only the texts the quick reader takes, and records them in `taken`. For those the
    // full parse must give one event with the same UID, and its end must stay within the promise
    // in both extreme zones.
    const auto check = [&taken](const QByteArray& text) {
        const auto lone = CalendarItemParser::loneEvent(text);
        if (!lone) return;
        taken.insert(text);
        SCOPED_TRACE(text.toStdString());
        CalendarTimeZones zones;
        const auto parsed = CalendarItemParser::parse(text, zones, {});
        ASSERT_EQ(parsed.items.size(), 1);
        EXPECT_EQ(parsed.items.front().uid, lone->uid);
        EXPECT_FALSE(parsed.items.front().isTodo);
        for (const char* zone : { "Pacific/Kiritimati", "Etc/GMT+12" }) {
            const auto end = parsed.items.front().finalEnd(QTimeZone(zone));
            ASSERT_TRUE(end.has_value()) << "it never ends";
            EXPECT_LE(*end, lone->endsBy);
        }
    };
    // Joins each seam with whatever is inserted after it. QMap::value gives an empty QByteArray
    // for an index with no insertion, so that seam stands alone. For example, {{2, " X\r\n"}}
    // folds " X" onto "UID:a", which the parse reads as UID "aX".
    const auto textWith = [&](const QMap<qsizetype, QByteArray>& inserted) {
        QByteArray text;
        for (qsizetype i = 0; i < seams.size(); ++i)
            text += seams[i] + inserted.value(i);
        return text;
    };
    // Each snippet is tried alone at each seam, and each pair at two different seams with the
    // first seam earlier. That is 6 × 21 = 126 single insertions plus 15 seam pairs × 21 × 21 =
    // 6615 pairs, so 6741 texts.
    for (qsizetype a = 0; a < seams.size(); ++a)
        for (const QByteArray& first : snippets) {
            check(textWith({ { a, first } }));
            for (qsizetype b = a + 1; b < seams.size(); ++b)
                for (const QByteArray& second : snippets)
                    check(textWith({ { a, first }, { b, second } }));
        }

    // Files it must take as they stand: an empty line at any seam, a line folded into the UID, an
    // end after the start.
    QList<QByteArray> known;
    // The check above passes trivially if the quick reader refuses everything. So files it must
    // accept are listed, starting with an empty CR LF line after each of the six seams.
    for (qsizetype a = 0; a < seams.size(); ++a)
        known.append(textWith({ { a, "\r\n" } }));
    // A continuation line folded into the UID.
    known.append(textWith({ { 2, " X\r\n" } }));
    // A DTEND after the start, then the same together with an empty line after the UID.
    known.append(textWith({ { 3, "DTEND:20270105T090000Z\r\n" } }));
    known.append(textWith({ { 2, "\r\n" }, { 3, "DTEND:20270105T090000Z\r\n" } }));
    // Each known file must be among the texts the quick reader took during the loops above. Since
    // every one of them is built from a single or paired insertion, each was already generated
    // there.
    for (const QByteArray& text : known)
        EXPECT_TRUE(taken.contains(text)) << "refused: " << text.toStdString() << "; " << taken.size() << " taken";
}
