/*
 * Tests Text helpers: upper-case UUID text, splitting into grapheme clusters, folding away case
 * and accents, numeric classification, and line splitting, trimming and control detection. Two
 * helpers prepare outside text for display. printable puts one "?" in place of each character that
 * cannot be shown. fewNamed builds a sentence naming the first three entries and counting the
 * rest.
 */
#include "engine/Text.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(Text, UuidTextIsUpperCase)
{
    const QString text = Text::newUuidText();
    // 32 hex digits plus 4 hyphens.
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_TRUE(Text::isUuidText(text));
    EXPECT_EQ(Text::uuidText(QUuid("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}")), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    // One digit short.
    EXPECT_FALSE(Text::isUuidText(u"6BA7B810-9DAD-11D1-80B4-00C04FD430C"));
    // A hyphen replaced by "x" is rejected, so hyphen positions are checked.
    EXPECT_FALSE(Text::isUuidText(u"6BA7B810x9DAD-11D1-80B4-00C04FD430C8"));
}

TEST(Text, CharactersAreGraphemeClusters)
{
    const QString family = QString::fromUtf8("\U0001F469\u200D\U0001F469\u200D\U0001F467"); // one character
    const QString accented = QString::fromUtf8("e\u0301");                                    // one character
    const QString text = family + accented + "x";
    // The family is several code points joined by zero-width joiners, yet one cluster; "e" plus a
    // combining acute is another.
    EXPECT_EQ(Text::characterCount(text), 3);
    EXPECT_EQ(Text::prefixCharacters(text, 1), family);
    EXPECT_EQ(Text::prefixCharacters(text, 2), family + accented);
    // Asking for more characters than exist returns the whole text.
    EXPECT_EQ(Text::prefixCharacters(text, 9), text);
    EXPECT_EQ(Text::characters(text), (QStringList { family, accented, "x" }));
    EXPECT_EQ(Text::characterCount(u""), 0);
}

TEST(Text, FoldingRemovesCaseAndAccents)
{
    EXPECT_EQ(Text::folded(QString::fromUtf8("R\u00e9union URGENTE")), "reunion urgente");
    EXPECT_EQ(Text::folded(QString::fromUtf8("Re\u0301union")), "reunion");
    EXPECT_EQ(Text::folded(QString::fromUtf8("\u00c5NGSTR\u00d6M")), "angstrom");
    // Full folding before the marks go: no capital is left behind.
    EXPECT_EQ(Text::folded(QString::fromUtf8("\u0130MPORTANT Stra\u00dfe")), "important strasse");
    // These Greek letters fold to alpha followed by iota, and their breathing marks are removed.
    EXPECT_EQ(Text::folded(QString::fromUtf8("\u1FB3 \u1F88")), QString::fromUtf8("\u03b1\u03b9 \u03b1\u03b9"));
}

TEST(Text, NumericCharacters)
{
    // Numeric covers digits from other scripts, ideographic numerals, a Roman numeral, a vulgar
    // fraction and a mathematical digit outside the first plane.
    for (const char32_t c : { U'0', U'9', U'\u0663', U'\u56db', U'\u4e94', U'\u2166', U'\u00bd', U'\U0001D7CE' })
        EXPECT_TRUE(Text::isNumeric(c)) << quint32(c);
    for (const char32_t c : { U'a', U'-', U'\u4f1a', U' ', U'\U0001F600' })
        EXPECT_FALSE(Text::isNumeric(c)) << quint32(c);
}

TEST(Text, NewlinesAndTrimming)
{
    const QString text = QString::fromUtf8("a\nb\rc\u0085d\u2028e\u2029f\u000Bg\u000Ch");
    // LF, CR, NEL, line separator, paragraph separator, vertical tab and form feed each end a
    // line.
    EXPECT_EQ(Text::splitLines(text), (QStringList { "a", "b", "c", "d", "e", "f", "g", "h" }));
    // CR and LF are separate breaks, so CRLF leaves an empty line between.
    EXPECT_EQ(Text::splitLines("a\r\nb"), (QStringList { "a", "", "b" }));
    // Trimming also removes Unicode line separators, not only ASCII whitespace.
    EXPECT_EQ(Text::trimmed(QString::fromUtf8("\u2028 x y \n")), "x y");
    EXPECT_TRUE(Text::containsControl(u"a\tb"));
    EXPECT_TRUE(Text::containsControl(QString::fromUtf8("a\u200Bb"))); // a format character
    EXPECT_FALSE(Text::containsControl(QString::fromUtf8("caf\u00e9 \U0001F600")));
}

// Outside text made safe to show: one "?" for each character that cannot be printed, and only for
// those; a character outside the first plane is one character, half of one is not printable.
TEST(Text, PrintableMarksWhatCannotBePrinted)
{
    // A high surrogate with no low half.
    const QChar lone(0xD83D);
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        { QString::fromUtf8("caf\u00e9 \u4f1a.ics"), QString::fromUtf8("caf\u00e9 \u4f1a.ics") },
        { QStringLiteral("a\tb\nc\x1b[31m"), QStringLiteral("a?b?c?[31m") },
        { QString::fromUtf8("evil\u202Esci.exe\u200B"), QStringLiteral("evil?sci.exe?") },
        { QString::fromUtf8("\U0001F4C5 plan.ics"), QString::fromUtf8("\U0001F4C5 plan.ics") },
        { QStringLiteral("a") + lone + QStringLiteral("b"), QStringLiteral("a?b") },
        { QStringLiteral("end") + lone, QStringLiteral("end?") },
        { QString(QChar(0xDC00)) + QStringLiteral("x"), QStringLiteral("?x") },
        { QString::fromUtf8("\U000E0001\U0010FFFF"), QStringLiteral("??") }, // a format character, a noncharacter
    };
    for (const auto& c : cases) EXPECT_EQ(Text::printable(c.text), c.shown) << c.text.toStdString();
}

// The one way a sentence lists names from outside: the first three, printable, then how many more.
TEST(Text, FewNamedListsTheFirstThreeThenCounts)
{
    const struct {
        QStringList names;
        const char* said;
    } cases[] = {
        { {}, "" },
        { { "a.ics" }, "a.ics" },
        { { "a.ics", "b.ics" }, "a.ics and b.ics" },
        { { "a.ics", "b.ics", "c.ics" }, "a.ics, b.ics and c.ics" },
        { { "a.ics", "b.ics", "c.ics", "d.ics" }, "a.ics, b.ics, c.ics and 1 more" },
        { { "a.ics", "b.ics", "c.ics", "d.ics", "e.ics" }, "a.ics, b.ics, c.ics and 2 more" },
        { { "bell\a.ics", "d.ics", "c.ics", "line\nbreak.ics" }, "bell?.ics, d.ics, c.ics and 1 more" },
    };
    // The list is kept in the given order, not sorted. Names past the third are only counted, so
    // the unprintable fourth name never shows.
    for (const auto& c : cases) EXPECT_EQ(Text::fewNamed(c.names), QString::fromUtf8(c.said)) << c.said;
}
