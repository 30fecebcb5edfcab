/*
 * Infers a priority from a title. The title is cut to 512 characters and folded, then split into
 * runs of letters and digits, and those words are joined into a space-framed string so that
 * phrases only match at word boundaries. The checks run in a fixed order: breaks, then non-negated
 * urgent phrases, then the meeting flag or a meeting word, then an informational opening, and
 * gentle when none applies.
 */
#include "engine/AlertPriorityRules.h"

#include "engine/Text.h"

namespace vantorel::AlertPriorityRules {

namespace {

// Bounds the work done on each title.
constexpr qsizetype maximumTitleCharacters = 512;

// Matched as whole words in the framed title, so "p0" matches only a standalone token and not
// "p01".
constexpr QStringView urgentPhrases[] = { u"urgent", u"emergency", u"critical", u"sev0", u"sev1", u"p0",
    u"important", u"escalation" };
// Each negation is followed by the phrase after a single space, so "Not an urgent one" is framed
// as " not an urgent one " and contains " not an urgent ".
constexpr QStringView negations[] = { u"not ", u"not an ", u"non ", u"no " };
constexpr QStringView meetingWords[] = { u"meeting", u"standup", u"call", u"appointment", u"interview" };
constexpr QStringView informationalFirstWords[] = { u"fyi", u"information" };
// Matches only at the very start of the framed title; "Heads-up: deploy" gives the words heads, up
// and deploy, and the framed string " heads up deploy " begins with it.
constexpr QStringView informationalOpening = u" heads up ";

// The folded words of the title: runs of letters and numbers, as views into it.
QList<QStringView> words(const QString& folded)
{
    QList<QStringView> out;
    qsizetype start = -1;
    for (qsizetype i = 0; i < folded.size(); ++i) {
        char32_t u = folded[i].unicode();
        qsizetype width = 1;
        // A surrogate pair is decoded to one code point, so letters outside the Basic Multilingual
        // Plane count as word characters.
        if (folded[i].isHighSurrogate() && i + 1 < folded.size() && folded[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(folded[i], folded[i + 1]);
            width = 2;
        }
        if (QChar::isLetterOrNumber(u)) {
            if (start < 0) start = i;
        } else if (start >= 0) {
            out.append(QStringView(folded).sliced(start, i - start));
            start = -1;
        }
        // Together with the loop's ++i, this moves past a whole code point, skipping the low
        // surrogate of a pair.
        i += width - 1;
    }
    // Closes a word that runs to the end of the title.
    if (start >= 0)
        out.append(QStringView(folded).sliced(start));
    return out;
}

// Each phrase framed by spaces, and its negated forms; made once, as every title is read.
struct FramedPhrase {
    QString plain;
    QStringList negated;
};

const QList<FramedPhrase>& framedPhrases()
{
    // Built on first use and reused for every title; the initialisation of a function-local static
    // runs once.
    static const QList<FramedPhrase> phrases = [] {
        QList<FramedPhrase> out;
        for (QStringView phrase : urgentPhrases) {
            FramedPhrase framed { u' ' + phrase.toString() + u' ', {} };
            for (QStringView negation : negations)
                framed.negated.append(u' ' + negation.toString() + phrase.toString() + u' ');
            out.append(framed);
        }
        return out;
    }();
    return phrases;
}

bool hasUrgentPhrase(const QString& framed)
{
    for (const FramedPhrase& phrase : framedPhrases()) {
        // A phrase that appears anywhere in a negated form counts as negated even if it also
        // appears plain; " not urgent but urgent " contains " not urgent ", so "urgent" is
        // skipped.
        if (!framed.contains(phrase.plain))
            continue;
        bool negated = false;
        for (const QString& negation : phrase.negated)
            negated = negated || framed.contains(negation);
        if (!negated)
            return true;
    }
    return false;
}

template <std::size_t N>
bool isOneOf(QStringView word, const QStringView (&list)[N])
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

    // Truncated before folding, so the limit applies to the original characters.
    const QString folded = Text::folded(Text::prefixCharacters(title, maximumTitleCharacters));
    const QList<QStringView> titleWords = words(folded);
    QString framed;
    framed.reserve(folded.size() + 2);
    framed.append(u' ');
    for (QStringView word : titleWords) {
        framed.append(word);
        framed.append(u' ');
    }
    // With no words the framed string is two spaces, which contains no phrase and does not start
    // with the informational opening.
    if (titleWords.isEmpty()) framed.append(u' ');

    // Urgent phrases win over everything else except breaks; "Urgent call" is urgent, not
    // timeSensitive.
    if (hasUrgentPhrase(framed))
        return AlertPriority::urgent;
    // A meeting is time-sensitive whatever its title says, unless an urgent phrase has already
    // matched.
    if (isMeeting)
        return AlertPriority::timeSensitive;
    for (QStringView word : titleWords)
        if (isOneOf(word, meetingWords))
            return AlertPriority::timeSensitive;
    // Only the first word is checked: "FYI: lunch" is informational, while "Lunch fyi" falls
    // through to gentle.
    if (!titleWords.isEmpty() && isOneOf(titleWords.first(), informationalFirstWords))
        return AlertPriority::informational;
    if (framed.startsWith(informationalOpening))
        return AlertPriority::informational;
    return AlertPriority::gentle;
}

} // namespace vantorel::AlertPriorityRules
