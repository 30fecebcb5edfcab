#include "engine/DateTexts.h"

#include "engine/Text.h"

#include <QList>
#include <algorithm>

namespace vantorel::DateTexts {

namespace {

// One piece of a date-time format: a run of one pattern letter, or literal text as written
// (quotes included, so the pieces join back into a valid format).
struct Piece {
    QString text;
    QChar field; // the pattern letter; null for literal text
};

bool isPatternLetter(QChar c)
{
    return QStringLiteral("dMyhHmszaApPt").contains(c);
}

QList<Piece> pieces(const QString& format)
{
    QList<Piece> out;
    auto literal = [&out](QStringView text) {
        if (!out.isEmpty() && out.last().field.isNull())
            out.last().text += text;
        else
            out.append({ text.toString(), QChar() });
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        qsizetype end = i + 1;
        if (c == u'\'') {
            // A quoted literal runs to the next lone quote; '' is a quote character.
            while (end < format.size()) {
                if (format[end] == u'\'') {
                    if (end + 1 < format.size() && format[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
            literal(QStringView(format).sliced(i, end - i));
        } else if (isPatternLetter(c)) {
            while (end < format.size() && format[end] == c) ++end;
            out.append({ format.sliced(i, end - i), c });
        } else {
            literal(QStringView(format).sliced(i, 1));
        }
        i = end;
    }
    return out;
}

// Literal text made only of spaces and punctuation: a separator that goes with a removed field.
bool isSeparator(const Piece& piece)
{
    if (!piece.field.isNull()) return false;
    for (const QChar c : piece.text)
        if (c.isLetterOrNumber()) return false;
    return true;
}

// Joins the pieces back into a format, without the spaces and punctuation that a removed field
// left at either end (", 'dä' d. MMM", "MMM d 'd'.,").
QString joined(QList<Piece> list)
{
    const auto loose = [](QChar c) { return c.isSpace() || QStringLiteral(",;:\u060C\u3001").contains(c); };
    if (!list.isEmpty() && list.first().field.isNull()) {
        QString& text = list.first().text;
        qsizetype start = 0;
        while (start < text.size() && loose(text[start])) ++start;
        text.remove(0, start);
    }
    if (!list.isEmpty() && list.last().field.isNull()) {
        QString& text = list.last().text;
        qsizetype end = text.size();
        while (end > 0 && (loose(text[end - 1]) || text[end - 1] == u'-' || text[end - 1] == u'/')) --end;
        text.truncate(end);
    }
    QString out;
    for (const Piece& piece : list)
        out += piece.text;
    return out.trimmed();
}

// Removes each field `drop` selects together with the separator that joined it to the rest.
QString without(const QString& format, auto drop)
{
    QList<Piece> list = pieces(format);
    for (qsizetype i = 0; i < list.size();) {
        if (list[i].field.isNull() || !drop(list[i])) {
            ++i;
            continue;
        }
        if (i > 0 && isSeparator(list[i - 1])) {
            list.remove(i - 1, 2);
            --i;
        } else if (i + 1 < list.size() && isSeparator(list[i + 1])) {
            list.remove(i, 2);
        } else {
            list.remove(i);
        }
    }
    return joined(list);
}

// Removes the year with the text that ties it to the rest: the text before it when it ends the
// date (", yyyy", " 'de' y"), else the text after it ("yyyy年", "yyyy. ", "yyyy 'm'. ").
QString withoutYear(const QString& format)
{
    QList<Piece> list = pieces(format);
    for (qsizetype i = 0; i < list.size();) {
        if (list[i].field != u'y') {
            ++i;
            continue;
        }
        const bool last = std::none_of(list.cbegin() + i + 1, list.cend(), [](const Piece& p) { return !p.field.isNull(); });
        if (last && i > 0 && list[i - 1].field.isNull()) {
            list.remove(i - 1, 2);
            --i;
        } else if (!last && i + 1 < list.size() && list[i + 1].field.isNull()) {
            list.remove(i, 2);
        } else {
            list.remove(i);
        }
    }
    return joined(list);
}

} // namespace

QString timeFormat(const QLocale& locale)
{
    return without(locale.timeFormat(QLocale::ShortFormat),
        [](const Piece& piece) { return piece.field == u's' || piece.field == u'z' || piece.field == u't'; });
}

QString dateFormat(const QLocale& locale)
{
    QString format = without(locale.dateFormat(QLocale::LongFormat),
        [](const Piece& piece) { return piece.field == u'd' && piece.text.size() >= 3; });
    // The month's full name becomes its abbreviation; a numeric month stays as the locale has it.
    QList<Piece> list = pieces(format);
    format.clear();
    for (Piece& piece : list)
        format += piece.field == u'M' && piece.text.size() == 4 ? QStringLiteral("MMM") : piece.text;
    return format;
}

QString monthDayFormat(const QLocale& locale)
{
    return withoutYear(dateFormat(locale));
}

QString dateTimeFormat(const QLocale& locale)
{
    return dateFormat(locale) + u' ' + timeFormat(locale);
}

QString time(const QDateTime& dateTime, const QLocale& locale)
{
    return locale.toString(dateTime, timeFormat(locale));
}

QString dateTime(const QDateTime& dateTime, const QLocale& locale)
{
    return locale.toString(dateTime, dateTimeFormat(locale));
}

QString range(const QDateTime& start, const QDateTime& end, const QLocale& locale)
{
    const QString until = end.date() == start.date() ? time(end, locale) : dateTime(end, locale);
    return dateTime(start, locale) + QStringLiteral(" \u2013 ") + until;
}

QString duration(qint64 seconds)
{
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    const auto pair = [](qint64 big, QStringView one, QStringView other, qint64 small, QStringView smallOne,
                          QStringView smallOther) {
        QString text = Text::counted(big, one, other);
        if (small > 0) text += u' ' + Text::counted(small, smallOne, smallOther);
        return text;
    };
    if (minutes < 60) return Text::counted(minutes, u"minute", u"minutes");
    if (minutes < 24 * 60) return pair(minutes / 60, u"hour", u"hours", minutes % 60, u"minute", u"minutes");
    return pair(minutes / (24 * 60), u"day", u"days", minutes % (24 * 60) / 60, u"hour", u"hours");
}

QString monthDay(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, monthDayFormat(locale));
}

} // namespace vantorel::DateTexts
