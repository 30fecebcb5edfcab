#include "engine/AlertPriorityRules.h"

#include "engine/Text.h"

namespace vantorel::AlertPriorityRules {

namespace {

constexpr qsizetype maximumTitleCharacters = 512;

constexpr QStringView urgentPhrases[] = { u"urgent", u"emergency", u"critical", u"sev0", u"sev1", u"p0",
    u"important", u"escalation" };
constexpr QStringView negations[] = { u"not ", u"not an ", u"non ", u"no " };
constexpr QStringView meetingWords[] = { u"meeting", u"standup", u"call", u"appointment", u"interview" };
constexpr QStringView informationalFirstWords[] = { u"fyi", u"information" };
constexpr QStringView informationalOpening = u" heads up ";

// The folded words of the title: runs of letters and numbers.
QStringList words(const QString& folded)
{
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        char32_t u = folded[i].unicode();
        qsizetype width = 1;
        if (folded[i].isHighSurrogate() && i + 1 < folded.size() && folded[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(folded[i], folded[i + 1]);
            width = 2;
        }
        if (QChar::isLetterOrNumber(u)) {
            current.append(QStringView(folded).sliced(i, width));
        } else if (!current.isEmpty()) {
            out.append(current);
            current.clear();
        }
        i += width - 1;
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

bool hasUrgentPhrase(const QString& framed)
{
    for (QStringView phrase : urgentPhrases) {
        const QString plain = u' ' + phrase.toString() + u' ';
        if (!framed.contains(plain))
            continue;
        bool negated = false;
        for (QStringView negation : negations)
            negated = negated || framed.contains(u' ' + negation.toString() + phrase.toString() + u' ');
        if (!negated)
            return true;
    }
    return false;
}

template <std::size_t N>
bool isOneOf(const QString& word, const QStringView (&list)[N])
{
    for (QStringView candidate : list)
        if (word == candidate)
            return true;
    return false;
}

} // namespace

AlertPriority infer(const QString& title, bool isMeeting, bool isBreak)
{
    if (isBreak)
        return AlertPriority::gentle;

    const QStringList titleWords = words(Text::folded(Text::prefixCharacters(title, maximumTitleCharacters)));
    const QString framed = u' ' + titleWords.join(u' ') + u' ';

    if (hasUrgentPhrase(framed))
        return AlertPriority::urgent;
    if (isMeeting)
        return AlertPriority::timeSensitive;
    for (const QString& word : titleWords)
        if (isOneOf(word, meetingWords))
            return AlertPriority::timeSensitive;
    if (!titleWords.isEmpty() && isOneOf(titleWords.first(), informationalFirstWords))
        return AlertPriority::informational;
    if (framed.startsWith(informationalOpening))
        return AlertPriority::informational;
    return AlertPriority::gentle;
}

} // namespace vantorel::AlertPriorityRules
