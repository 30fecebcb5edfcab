#include "platform/LinkDetector.h"

namespace vantorel::LinkDetector {

namespace {

struct CodePoint {
    char32_t value;
    qsizetype units;
};

CodePoint codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return { QChar::surrogateToUcs4(c, text[i + 1]), 2 };
    return { c.unicode(), 1 };
}

char32_t codePointBefore(QStringView text, qsizetype i)
{
    const QChar c = text[i - 1];
    if (c.isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[i - 2], c);
    return c.unicode();
}

bool isAsciiLetter(char32_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
bool isAsciiDigit(char32_t u)
{
    return u >= '0' && u <= '9';
}
bool isOneOf(char32_t u, const char* set)
{
    for (; *set; ++set)
        if (u == static_cast<unsigned char>(*set)) return true;
    return false;
}

bool isMark(char32_t u)
{
    const auto category = QChar::category(u);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// A character of a host label.
bool isLabelCharacter(char32_t u)
{
    return QChar::isLetterOrNumber(u) || isMark(u) || u == '-';
}
// A character of a word: what a link must not begin or end in the middle of.
bool isWordCharacter(char32_t u)
{
    return isLabelCharacter(u) || isOneOf(u, "+._");
}
// A character before which no link begins: part of a word, a path, an address or an escape.
bool continuesWord(char32_t u)
{
    return isWordCharacter(u) || isOneOf(u, "@/%~&=#?\\$");
}

// A character that may stand inside a link.
bool isLinkCharacter(char32_t u)
{
    if (u < 0x80) return isAsciiLetter(u) || isAsciiDigit(u) || isOneOf(u, "-._~:/?#[]@!$&'()*+,;=%");
    return QChar::isLetterOrNumber(u) || isMark(u);
}

// Punctuation that ends a sentence rather than a link, and the marks of emphasis around one
// ("**https://…**", "_https://…_", "~~https://…~~").
bool isTrailingPunctuation(QChar c)
{
    return QStringView(u".,:;!?'([*_~").contains(c);
}

// The end of a link's body starting at `start`: up to the first character that cannot stand in
// a link or a closing bracket that was not opened inside it, then without trailing punctuation.
qsizetype bodyEnd(QStringView text, qsizetype start)
{
    qsizetype k = start;
    int round = 0;
    int square = 0;
    while (k < text.size()) {
        const auto [u, units] = codePointAt(text, k);
        if (!isLinkCharacter(u)) break;
        if (u == '(') {
            ++round;
        } else if (u == '[') {
            ++square;
        } else if (u == ')') {
            if (round == 0) break;
            --round;
        } else if (u == ']') {
            if (square == 0) break;
            --square;
        }
        k += units;
    }
    while (k > start && isTrailingPunctuation(text[k - 1]))
        --k;
    return k;
}

bool isSchemeCharacter(char16_t u)
{
    return isAsciiLetter(u) || isAsciiDigit(u) || isOneOf(u, "+-.");
}

// Where the scheme of a "name://" whose colon is at `colon` begins, looking no further back than
// `from`, or -1. A scheme is a letter and the scheme characters after it, so it begins after
// whatever else precedes it: "url=https://", "会议https://" give "https"; "xhttps://" gives
// "xhttps", which is no web address.
qsizetype schemeStart(QStringView text, qsizetype from, qsizetype colon)
{
    qsizetype k = colon;
    while (k > from && isSchemeCharacter(text[k - 1].unicode()))
        --k;
    while (k < colon && !isAsciiLetter(text[k].unicode()))
        ++k;
    return k < colon ? k : -1;
}

// The end of a link written with a scheme whose "://" is at `colon`, or -1.
qsizetype schemeLinkEnd(QStringView text, qsizetype colon)
{
    const qsizetype end = bodyEnd(text, colon + 3);
    return end > colon + 3 ? end : -1;
}

// The end of a link written as a bare host name (with optional port and path) at `i`, or -1.
qsizetype hostLinkEnd(QStringView text, qsizetype i)
{
    qsizetype k = i;
    int labels = 0;
    qsizetype lastLabel = i;
    while (true) {
        const qsizetype start = k;
        while (k < text.size()) {
            const auto [u, units] = codePointAt(text, k);
            if (!isLabelCharacter(u)) break;
            k += units;
        }
        if (k == start) break;
        ++labels;
        lastLabel = start;
        if (k + 1 < text.size() && text[k] == u'.' && isLabelCharacter(codePointAt(text, k + 1).value))
            ++k;
        else
            break;
    }
    if (labels < 2) return -1;

    // The top-level label is alphabetic, or an international one in its ASCII form.
    const QStringView top = text.sliced(lastLabel, k - lastLabel);
    bool alphabetic = top.size() >= 2;
    for (qsizetype j = 0; alphabetic && j < top.size();) {
        const auto [u, units] = codePointAt(top, j);
        alphabetic = QChar::isLetter(u) || (j > 0 && isMark(u));
        j += units;
    }
    if (!alphabetic && !top.startsWith(u"xn--", Qt::CaseInsensitive)) return -1;

    // A host that runs on into a word or is the domain of a mail address is no link.
    if (k < text.size()) {
        const char32_t next = codePointAt(text, k).value;
        if ((isWordCharacter(next) && next != '.') || next == '@') return -1;
    }
    if (k < text.size() && text[k] == u':') {
        qsizetype d = k + 1;
        while (d < text.size() && d - k <= 5 && isAsciiDigit(text[d].unicode()))
            ++d;
        if (d > k + 1 && (d == text.size() || !isWordCharacter(codePointAt(text, d).value))) k = d;
    }
    if (k < text.size() && (text[k] == u'/' || text[k] == u'?' || text[k] == u'#')) return bodyEnd(text, k);
    return k;
}

} // namespace

QList<Url> links(const QString& text, qsizetype limit)
{
    QList<Url> out;
    const QStringView view(text);
    qsizetype i = 0;
    while (i < view.size() && out.size() < limit) {
        const auto [u, units] = codePointAt(view, i);
        if (!isWordCharacter(u)) {
            i += units;
            continue;
        }
        qsizetype wordEnd = i;
        while (wordEnd < view.size()) {
            const auto [w, n] = codePointAt(view, wordEnd);
            if (!isWordCharacter(w)) break;
            wordEnd += n;
        }
        qsizetype start = -1;
        qsizetype end = -1;
        QString address;
        // A scheme may follow a letter or "=" directly; not a path, an escape or an address.
        if (view.sliced(wordEnd).startsWith(u"://")) {
            start = schemeStart(view, i, wordEnd);
            if (start > 0 && isOneOf(codePointBefore(view, start), "/\\%@")) start = -1;
            if (start >= 0 && (end = schemeLinkEnd(view, wordEnd)) > 0)
                address = view.sliced(start, end - start).toString();
        }
        if (end < 0 && QChar::isLetterOrNumber(u) && (i == 0 || !continuesWord(codePointBefore(view, i)))
            && (end = hostLinkEnd(view, i)) > 0)
            address = QStringLiteral("https://") + view.sliced(i, end - i).toString();
        if (end > 0) {
            if (auto url = Url::parse(address)) out.append(std::move(*url));
            i = end;
            continue;
        }
        // No link begins inside the rest of this word.
        i = wordEnd;
    }
    return out;
}

} // namespace vantorel::LinkDetector
