/*
 * Checks OccurrenceTexts, which keeps each text field of an AlertOccurrence in two forms split
 * into user-perceived characters. The true flag selects the composed (NFC) form and false the
 * case-folded form. The first test builds the expected split from Text::characters and
 * Text::caseFolded over awkward inputs: line breaks, combining marks, flags, emoji sequences,
 * Hangul jamo and letters that fold to two. The second reads whole fields and characters of a
 * built occurrence.
 */
#include "engine/OccurrenceTexts.h"

#include "engine/Text.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {

// Turns a Characters sequence into plain strings, so it compares with QStringList expectations and
// prints readably on failure.
QStringList split(const OccurrenceTexts::Characters& characters)
{
    QStringList out;
    for (qsizetype i = 0; i < characters.size(); ++i)
        out << characters.at(i).toString();
    return out;
}

} // namespace

// The split by hand of plain ASCII must agree with the boundary finder everywhere.
TEST(OccurrenceTexts, CharactersAgreeWithTheBoundaryFinder)
{
    const QStringList texts {
        u""_qs,
        u"plain ascii, 123!"_qs,
        u"line\r\nbreak\n\rand\r\r\n"_qs,
        u"e\u0301t\u00e9 a\u0332b"_qs,
        u"\u0301leading mark"_qs,
        u"flags \U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7!"_qs,
        u"family \U0001F468\u200D\U0001F469\u200D\U0001F467 and \U0001F44D\U0001F3FD."_qs,
        u"keycap 1\uFE0F\u20E3#"_qs,
        u"prepend \u06001 and \u0915\u094D\u0937 devanagari"_qs,
        u"hangul \u1100\u1161\u11A8 jamo"_qs,
        u"tab\tthen\u00A0nbsp\u2028sep"_qs,
        u"Stra\u00DFe \u0130stanbul \u0149 \u01F0 \u00C9T\u00C9 soft\u00ADhyphen next\u0085line"_qs,
        u"\u00E9\u0301 \u02B0\u0300 latin then marks \u00C5\u030A"_qs,
        u"\u00E9\r\n\u00E9\r\u00E9\n\u2014"_qs,
    };
    for (const QString& text : texts) {
        QStringList expected;
        QStringList expectedFolded;
        for (const QString& c : Text::characters(text)) {
            expected << c.normalized(QString::NormalizationForm_C);
            // Folding one character can yield several, so the folded form is split again before it
            // is appended.
            expectedFolded << Text::characters(Text::caseFolded(c)); // "ß" folds to two characters
        }
        // The exact mode must equal NFC of each cluster. The folded mode must equal the re-split
        // folded clusters, including any count change.
        EXPECT_EQ(split(OccurrenceTexts::Characters(text, true)), expected) << text.toStdString();
        EXPECT_EQ(split(OccurrenceTexts::Characters(text, false)), expectedFolded) << text.toStdString();
    }
}

TEST(OccurrenceTexts, FieldsInBothModes)
{
    AlertOccurrence o;
    o.title = u"R\u00c9SUM\u00c9"_qs;
    o.notes = CompactText::from(u"Cafe\u0301"_qs);
    OccurrenceTexts texts(o);
    using Field = OccurrenceTexts::Field;
    EXPECT_EQ(texts.whole(Field::title, false), u"r\u00e9sum\u00e9"_qs);
    EXPECT_EQ(texts.whole(Field::title, true), u"R\u00c9SUM\u00c9"_qs);
    EXPECT_EQ(texts.whole(Field::notes, true), u"Caf\u00e9"_qs);
    EXPECT_EQ(texts.whole(Field::notes, false), u"caf\u00e9"_qs);
    // A field that was never set reads as a null string and has zero characters in either mode.
    EXPECT_EQ(texts.whole(Field::location, false), QString());
    EXPECT_EQ(texts.characters(Field::location, true).size(), 0);
    // "Cafe" plus a combining acute composes and folds to four characters, the last being é.
    EXPECT_EQ(split(texts.characters(Field::notes, false)), QStringList({ "c", "a", "f", u"\u00e9"_qs }));
}
