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

// The abbreviated date and the short time, as one field shows or edits them.
QString dateTimeFormat(const QLocale& locale = QLocale());

// A moment as hour and minute, and as abbreviated date with hour and minute.
QString time(const QDateTime& dateTime, const QLocale& locale = QLocale());
QString dateTime(const QDateTime& dateTime, const QLocale& locale = QLocale());

} // namespace vantorel::DateTexts
