#include "engine/DateTexts.h"

#include <QList>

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
    QString out;
    for (const Piece& piece : list) out += piece.text;
    return out.trimmed();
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

} // namespace vantorel::DateTexts
