#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vantorel::DateTexts {

// The locale's short time with hour and minute only: some locales' short time format (the C
// locale's among them) carries the seconds.
QString timeFormat(const QLocale& locale = QLocale());

// The locale's abbreviated date: abbreviated month, day and year, without the weekday.
QString dateFormat(const QLocale& locale = QLocale());

// The abbreviated date without the year: abbreviated month and day in the locale's order and
// words ("Dec 15", "15. Dez.", "12月15日").
QString monthDayFormat(const QLocale& locale = QLocale());

// The abbreviated date and the short time, as one field shows or edits them.
QString dateTimeFormat(const QLocale& locale = QLocale());

// A moment as hour and minute, and as abbreviated date with hour and minute.
QString time(const QDateTime& dateTime, const QLocale& locale = QLocale());
QString dateTime(const QDateTime& dateTime, const QLocale& locale = QLocale());
// From one moment to another: the start as `dateTime` writes it, then the end, its time alone
// when it falls on the same day ("Dec 15, 2026 10:00 – 11:30").
QString range(const QDateTime& start, const QDateTime& end, const QLocale& locale = QLocale());
// A length of time in whole minutes, in the largest two units that it has: "45 minutes",
// "1 hour", "1 hour 30 minutes", "2 days 3 hours".
QString duration(qint64 seconds);
// A day as abbreviated month and day.
QString monthDay(const QDate& date, const QLocale& locale = QLocale());

} // namespace vantorel::DateTexts
