#include "engine/Text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/stringoptions.h>
#include <unicode/ustring.h>

using namespace vantorel;

namespace {

// Full case folding of the whole text at once, as the reference for the fast paths.
QString fullyFolded(const QString& text)
{
    QString out(text.size() * 3 + 1, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()), U_FOLD_CASE_DEFAULT, &error);
    EXPECT_FALSE(U_FAILURE(error));
    out.resize(length);
    return out;
}

} // namespace

// The fast ASCII runs must give exactly what folding and composing the whole text gives.
TEST(TextComparison, FoldedAndComposedForms)
{
    const QStringList texts {
        u""_qs,
        u"Plain ASCII Text, 123!"_qs,
        u"Cafe\u0301 CAFE\u0301"_qs,
        u"e\u0301"_qs,
        u"\u0301\u0301A"_qs,
        u"A\u030A\u0323x"_qs, // marks out of canonical order
        u"\u212A elvin \u017Fs STRASSE Stra\u00DFe"_qs, // fold to ASCII, and to two letters
        u"\u1100\u1161\u11A8 hangul jamo \uAC00\u11A8"_qs,
        u"\U0001D400 \U0001F600 \U00010400 surrogates"_qs, // the last one has a lower case
        u"\u0130 I\u0307 \u03A3\u03C3\u03C2"_qs,
        u"a\u0332b\u0332"_qs,
    };
    for (const QString& text : texts) {
        EXPECT_EQ(Text::caseFolded(text), fullyFolded(text).normalized(QString::NormalizationForm_C))
            << text.toStdString();
        EXPECT_EQ(Text::composed(text), text.normalized(QString::NormalizationForm_C)) << text.toStdString();
    }
    EXPECT_EQ(Text::caseFolded(u"R\u00c9SUM\u00c9"_qs), u"r\u00e9sum\u00e9"_qs);
    EXPECT_NE(Text::caseFolded(u"r\u00e9sum\u00e9"_qs), u"resume"_qs);
    // Full folding, which Qt's simple folding is not: one letter may become two.
    EXPECT_EQ(Text::caseFolded(u"Stra\u00dfe STRA\u1E9EE"_qs), u"strasse strasse"_qs);
    EXPECT_EQ(Text::caseFolded(u"\u0130stanbul"_qs), u"i\u0307stanbul"_qs);
    EXPECT_EQ(Text::caseFolded(u"\uFB03ce"_qs), u"ffice"_qs);
}

TEST(TextComparison, WholeCharacterSearch)
{
    const QString markedA = u"a\u0332"_qs; // no precomposed form
    const struct {
        QString text;
        QString part;
        bool contains, starts, ends;
    } cases[] {
        { "standup", "stand", true, true, false },
        { "standup", "up", true, false, true },
        { "standup", "", false, true, true },
        { "", "x", false, false, false },
        { markedA + "b", "a", false, false, false },
        { "b" + markedA, markedA, true, false, true },
        { markedA + " a", "a", true, false, true },
        { "x\r\ny", "\r", false, false, false },
        { u"\U0001F468\u200D\U0001F469"_qs, u"\U0001F469"_qs, false, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text::containsCharacters(c.text, c.part), c.contains)
            << c.text.toStdString() << " / " << c.part.toStdString();
        EXPECT_EQ(Text::startsWithCharacters(c.text, c.part), c.starts)
            << c.text.toStdString() << " / " << c.part.toStdString();
        EXPECT_EQ(Text::endsWithCharacters(c.text, c.part), c.ends)
            << c.text.toStdString() << " / " << c.part.toStdString();
    }
}
