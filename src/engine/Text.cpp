/*
 * Helpers for user-perceived characters, case and accent folding, lines, and showing outside text.
 * Counting, cutting and matching walk grapheme boundaries with QTextBoundaryFinder, so a letter
 * and its combining marks act as one. Folding goes through ICU's full case folding in fullyFolded.
 * folded calls it before stripping marks, and composedText calls it only on non-ASCII stretches,
 * lowering ASCII by hand. The remaining helpers split, trim and phrase text for display, with
 * printable replacing whatever cannot be shown.
 */
#include "engine/Text.h"

#include <QTextBoundaryFinder>
#include <optional>
#include <unicode/uchar.h>
#include <unicode/stringoptions.h>
#include <unicode/ustring.h>

namespace vantorel::Text {

QString uuidText(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

QString newUuidText() { return uuidText(QUuid::createUuid()); }

bool isUuidText(QStringView text)
{
    // A braced form is 38 units and fails here. Hyphens must sit at indices 8, 13, 18 and 23, and
    // every other unit must be a hex digit.
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

namespace {
// Calls `visit(start, end)` for each character; stops when it returns false.
template <class Visit>
void forEachCharacter(QStringView text, Visit visit)
{
    if (text.isEmpty())
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (true) {
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            return;
        // A boundary equal to start would give an empty character, so it is not visited.
        if (end > start && !visit(start, end))
            return;
        start = end;
    }
}
} // namespace

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    forEachCharacter(text, [&](qsizetype, qsizetype) { return ++count, true; });
    return count;
}

QString prefixCharacters(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    if (text.size() <= count)
        return text; // a character holds at least one code unit
    qsizetype seen = 0;
    qsizetype cut = text.size();
    forEachCharacter(text, [&](qsizetype, qsizetype end) {
        if (++seen == count) {
            cut = end;
            return false;
        }
        return true;
    });
    return text.first(cut);
}

QStringList characters(const QString& text)
{
    QStringList out;
    forEachCharacter(text, [&](qsizetype start, qsizetype end) {
        out.append(text.sliced(start, end - start));
        return true;
    });
    return out;
}

namespace {

// Full case folding (Unicode CaseFolding.txt, status C and F) under no locale: "ß" gives "ss"
// and "İ" gives "i" with a combining dot, where Qt's simple folding keeps both as they are.
QString fullyFolded(QStringView text)
{
    if (text.isEmpty())
        return {};
    // Folding can lengthen text ('ß' to 'ss'), so 16 spare units are given. On overflow ICU
    // returns the length it needs, the buffer grows to that length and the fold runs again.
    QString out(text.size() + 16, Qt::Uninitialized);
    for (;;) {
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
            reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), U_FOLD_CASE_DEFAULT, &error);
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(error))
            return text.toString().toCaseFolded(); // cannot happen with valid arguments
        out.resize(length);
        return out;
    }
}

} // namespace

QString folded(const QString& text)
{
    // Folding first, so that a capital whose marks go ("İ") is already a small letter; and once
    // more after the marks are gone, for a mark that folds into a letter of its own.
    const QString decomposed = fullyFolded(text).normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    bool onlyAscii = true;
    // After NFD an accent is its own unit: 'é' is 'e' followed by U+0301. Only non-spacing marks
    // (Mn), such as that U+0301, are dropped.
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out.append(c);
        onlyAscii = onlyAscii && c.unicode() < 0x80;
    }
    // Text left all ASCII is already folded, so the second ICU pass is skipped: 'Réunion' ends as
    // 'reunion' without it.
    if (!onlyAscii)
        out = fullyFolded(out);
    return out.normalized(QString::NormalizationForm_C);
}

bool isNumeric(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

namespace {
// Folds (when asked) and composes; ASCII runs are handled by hand since both steps are slow
// per character. Cutting before an ASCII character is safe: it is a starter that never
// composes with what precedes it, and folding works on each code point alone.
QString composedText(const QString& text, bool foldCase)
{
    auto isAscii = [](QChar c) { return c.unicode() < 0x80; };
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype k = i;
        // An ASCII letter followed by other characters may take combining marks: leave it to them.
        while (k < n && isAscii(text[k]) && (k + 1 == n || isAscii(text[k + 1])))
            ++k;
        const qsizetype base = out.size();
        out.append(QStringView(text).sliced(i, k - i));
        if (foldCase) {
            // Adding 32 turns 'A' to 'Z' into 'a' to 'z', which is what full folding gives for
            // them; other ASCII is left alone.
            QChar* ascii = out.data() + base;
            for (qsizetype j = 0; j < k - i; ++j)
                if (ascii[j] >= u'A' && ascii[j] <= u'Z')
                    ascii[j] = QChar(ascii[j].unicode() + 32);
        }
        if (k == n)
            break;
        // The chunk runs from k to the next ASCII unit, so a base letter, its marks and any
        // surrogate pair stay together.
        qsizetype end = k + 1;
        while (end < n && !isAscii(text[end]))
            ++end;
        QString chunk = text.sliced(k, end - k);
        if (foldCase)
            chunk = fullyFolded(chunk);
        out.append(chunk.normalized(QString::NormalizationForm_C));
        i = end;
    }
    return out;
}
} // namespace

QString caseFolded(const QString& text) { return composedText(text, true); }

QString composed(const QString& text) { return composedText(text, false); }

namespace {
bool isBoundary(QTextBoundaryFinder& finder, qsizetype position)
{
    finder.setPosition(position);
    return finder.isAtBoundary();
}
} // namespace

bool containsCharacters(const QString& text, const QString& part)
{
    if (part.isEmpty())
        return false;
    std::optional<QTextBoundaryFinder> finder; // only needed once a candidate is found
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) {
        if (!finder)
            finder.emplace(QTextBoundaryFinder::Grapheme, text);
        if (isBoundary(*finder, at) && isBoundary(*finder, at + part.size()))
            return true;
    }
    return false;
}

bool startsWithCharacters(const QString& text, const QString& part)
{
    if (!text.startsWith(part))
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Position 0 is always a boundary, so only the prefix's end is checked.
    return isBoundary(finder, part.size());
}

bool endsWithCharacters(const QString& text, const QString& part)
{
    if (!text.endsWith(part))
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    return isBoundary(finder, text.size() - part.size());
}

QString capitalized(const QString& text)
{
    // Lowering first leaves only first letters to raise. Only white space starts a word, so a
    // leading non-letter keeps the next letter small: '(abc' stays '(abc'.
    QString out = text.toLower();
    bool startOfWord = true;
    for (QChar& c : out) {
        if (startOfWord && c.isLetter())
            c = c.toUpper();
        startOfWord = c.isSpace();
    }
    return out;
}

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringList splitLines(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    // Each newline unit ends a piece on its own, so 'a\r\nb' gives 'a', '' and 'b', and an empty
    // text gives one empty piece.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isNewline(text[i])) {
            out.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    out.append(text.sliced(start));
    return out;
}

QString trimmed(const QString& text)
{
    auto isBlank = [](QChar c) { return c.isSpace() || isNewline(c); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

bool containsControl(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t u = text[i].isHighSurrogate() && i + 1 < text.size()
            ? QChar::surrogateToUcs4(text[i], text[i + 1])
            : text[i].unicode();
        const auto category = QChar::category(u);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
        // A code point above 0xFFFF took two units, so the second is stepped over.
        if (u > 0xFFFF)
            ++i;
    }
    return false;
}

QString printable(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a high surrogate followed by a low one is a pair. A lone half is judged alone, is
        // not printable and becomes '?'.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t u = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        if (!QChar::isPrint(u)) {
            out += u'?';
        } else {
            out += text[i];
            if (pair) out += text[i + 1];
        }
        if (pair) ++i;
    }
    return out;
}

QString fewNamed(const QStringList& names)
{
    constexpr qsizetype named = 3;
    QStringList shown;
    // Five names give 'a, b, c and 2 more'.
    for (const QString& name : names.mid(0, named)) shown.append(printable(name));
    if (names.size() > named) shown.append(counted(names.size() - named, u"more", u"more"));
    // No names give an empty string through value(0) on the empty list; one name gives that name
    // alone.
    if (shown.size() < 2) return shown.value(0);
    return shown.mid(0, shown.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + shown.constLast();
}

QString noun(qint64 count, QStringView one, QStringView other)
{
    return (count == 1 ? one : other).toString();
}

QString counted(qint64 count, QStringView one, QStringView other)
{
    return QString::number(count) + u' ' + noun(count, one, other);
}

} // namespace vantorel::Text
