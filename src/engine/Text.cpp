#include "engine/Text.h"

#include <QTextBoundaryFinder>
#include <optional>

namespace vantorel::Text {

QString uuidText(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

QString newUuidText() { return uuidText(QUuid::createUuid()); }

bool isUuidText(QStringView text)
{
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

QString folded(const QString& text)
{
    const QString decomposed = text.toCaseFolded().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.normalized(QString::NormalizationForm_C);
}

QString caseFolded(const QString& text) { return text.toCaseFolded().normalized(QString::NormalizationForm_C); }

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
    return isBoundary(finder, part.size());
}

bool endsWithCharacters(const QString& text, const QString& part)
{
    if (!text.endsWith(part))
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    return isBoundary(finder, text.size() - part.size());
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
        if (u > 0xFFFF)
            ++i;
    }
    return false;
}

} // namespace vantorel::Text
