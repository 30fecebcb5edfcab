#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

namespace vantorel::Text {

// A UUID in its stored form: 36 characters, upper-case hexadecimal, hyphenated.
QString uuidText(const QUuid& uuid);
QString newUuidText();
// True for a text in exactly that form (upper or lower case digits accepted).
bool isUuidText(QStringView text);

// User-perceived characters (extended grapheme clusters).
qsizetype characterCount(QStringView text);
// The first `count` characters of the text (the whole text when it is shorter).
QString prefixCharacters(const QString& text, qsizetype count);
// Each character of the text as its own string, in order.
QStringList characters(const QString& text);

// Case- and diacritic-insensitive folding with a fixed locale: full case folding, accents removed
// ("Réunion URGENTE" becomes "reunion urgente", "İMPORTANT" "important", "Straße" "strasse").
// Independent of the user's locale.
QString folded(const QString& text);

// Letter case fully folded with a fixed locale ("ß" becomes "ss"), accents and other marks kept,
// in composed form (NFC), so that canonically equivalent texts compare equal:
// "RE\u0301SUME\u0301" becomes "résumé".
QString caseFolded(const QString& text);

// Whether the code point has a Unicode numeric type: digits, and numerals such as "四" or "Ⅻ".
bool isNumeric(char32_t c);
// The composed form (NFC) alone.
QString composed(const QString& text);
// Whether `part` occurs in `text` starting and ending on character boundaries, so that a letter
// is never found inside a letter carrying a combining mark. False for an empty part.
bool containsCharacters(const QString& text, const QString& part);
// Whether `text` begins / ends with `part` cut at a character boundary.
bool startsWithCharacters(const QString& text, const QString& part);
bool endsWithCharacters(const QString& text, const QString& part);

// Each word with its first letter in upper case and the rest in lower case ("gOOGLE cal" gives
// "Google Cal"); words are separated by white space.
QString capitalized(const QString& text);

// A count and its noun, the noun in the singular for exactly one: "1 minute", "5 minutes", "0 minutes".
QString counted(qint64 count, QStringView one, QStringView other);
// The noun alone, in the number the count asks for.
QString noun(qint64 count, QStringView one, QStringView other);

// The newline characters: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isNewline(QChar c);
// Splits at every newline character; empty pieces are kept.
QStringList splitLines(const QString& text);
// Trims white space and newlines at both ends.
QString trimmed(const QString& text);
// True when the text holds a character of the Unicode categories Cc or Cf.
bool containsControl(QStringView text);

// Outside text made safe to log or show: every character that cannot be printed (a control or
// format character, an unassigned code point, half a surrogate pair) becomes "?".
QString printable(QStringView text);
// Names from outside, as one sentence lists them: the first three, printable, then how many
// more: "a.ics", "a.ics and b.ics", "a.ics, b.ics, c.ics and 2 more".
QString fewNamed(const QStringList& names);

} // namespace vantorel::Text
