/*
 * Checks the DateTexts helpers that turn a date-time into short, locale-aware text. One test pins
 * the exact output for four locales, comparing after show() turns no-break spaces into plain ones.
 * The other walks every locale Qt knows. For each it checks that the format patterns and the
 * rendered texts leave out seconds, the weekday's name and the full month name, and keep an hour
 * and minutes. It also checks that the month-day form drops the year without leaving a separator
 * at either end.
 */
#include "engine/DateTexts.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Both U+202F and U+00A0 become ordinary spaces, so expected strings can be written with plain
// spaces. The argument is copied first because QString::replace changes the string it is called
// on.
QString show(const QString& text)
{
    // Some locales put a narrow no-break space before the day period.
    return QString(text).replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
}

} // namespace

TEST(DateTexts, AbbreviatedDateAndHourAndMinuteInEachLocale)
{
    // The two moments fall on either side of noon, have two-digit and one-digit days and differ in
    // month. Their seconds, 37 and 59, must never show: 15:05:59 reads 15:05, so the minute is
    // cut, not rounded.
    const QDateTime morning(QDate(2026, 12, 14), QTime(8, 26, 37), QTimeZone::utc());
    const QDateTime afternoon(QDate(2026, 3, 2), QTime(15, 5, 59), QTimeZone::utc());
    struct Case {
        const char* locale;
        const char* morningTime;
        const char* morningDate;
        const char* afternoonDate;
        const char* morningDay; // without the year, as a list of today's events shows the day
    };
    // Each row is one locale, e.g. en_US writes 15:05 as 3:05 PM while de_DE keeps 15:05, and the
    // last column drops the year.
    const Case cases[] = {
        { "C", "08:26", "14 Dec 2026 08:26", "2 Mar 2026 15:05", "14 Dec" },
        { "en_US", "8:26 AM", "Dec 14, 2026 8:26 AM", "Mar 2, 2026 3:05 PM", "Dec 14" },
        { "de_DE", "08:26", "14. Dez. 2026 08:26", "2. März 2026 15:05", "14. Dez." },
        { "ja_JP", "8:26", "2026年12月14日 8:26", "2026年3月2日 15:05", "12月14日" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(show(DateTexts::time(morning, locale)), QString::fromUtf8(c.morningTime));
        EXPECT_EQ(show(DateTexts::dateTime(morning, locale)), QString::fromUtf8(c.morningDate));
        EXPECT_EQ(show(DateTexts::dateTime(afternoon, locale)), QString::fromUtf8(c.afternoonDate));
        EXPECT_EQ(show(DateTexts::monthDay(morning.date(), locale)), QString::fromUtf8(c.morningDay));
    }
}

TEST(DateTexts, NoLocaleShowsSecondsOrTheWeekday)
{
    const QDateTime moment(QDate(2026, 12, 14), QTime(8, 26, 37), QTimeZone::utc());
    // With every field a wildcard, matchingLocales yields each locale Qt has data for, so any
    // locale whose pattern carries seconds or a weekday fails here.
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry)) {
        SCOPED_TRACE(locale.name().toStdString());
        const QString time = DateTexts::timeFormat(locale);
        EXPECT_FALSE(time.contains(u's')) << time.toStdString();
        EXPECT_TRUE(time.contains(u'm')) << time.toStdString();
        EXPECT_TRUE(time.contains(u'h') || time.contains(u'H')) << time.toStdString();
        const QString date = DateTexts::dateFormat(locale);
        // "ddd" also matches "dddd", so both weekday-name forms are refused; "MMMM" would be the
        // full month name.
        EXPECT_FALSE(date.contains(QStringLiteral("ddd"))) << date.toStdString();
        EXPECT_FALSE(date.contains(QStringLiteral("MMMM"))) << date.toStdString();
        EXPECT_TRUE(date.contains(u'y')) << date.toStdString();
        // The weekday's name and the seconds never reach the text.
        const QString text = DateTexts::dateTime(moment, locale);
        // 14 Dec 2026 is a Monday, which is day 1 in Qt's numbering, so this looks for the
        // moment's own weekday name.
        EXPECT_FALSE(text.contains(locale.dayName(1, QLocale::LongFormat))) << text.toStdString();
        // 37 is rendered with the locale's own digits, so locales with other numerals are checked
        // too.
        EXPECT_FALSE(text.contains(locale.toString(37))) << text.toStdString();
        // Month and day without the year, and without the words that tied the year to them.
        const QString day = DateTexts::monthDayFormat(locale);
        EXPECT_TRUE(day.contains(u'M') && day.contains(u'd')) << day.toStdString();
        const QString dayText = DateTexts::monthDay(moment.date(), locale);
        EXPECT_FALSE(dayText.contains(locale.toString(moment.date(), u"yyyy"))) << dayText.toStdString();
        // The front check catches a separator left where a leading year was cut away; the back
        // check catches a space or comma left where a trailing year was.
        EXPECT_FALSE(dayText.front().isSpace() || dayText.front().isPunct()) << dayText.toStdString();
        EXPECT_FALSE(dayText.back().isSpace() || dayText.back() == u',') << dayText.toStdString();
    }
}
