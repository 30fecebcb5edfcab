#include "engine/AlertOccurrence.h"
#include "engine/CompactText.h"
#include "support/InvitationNotes.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

using namespace vantorel;

namespace {

QString varied(int length)
{
    QString out;
    quint32 seed = 11;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        out.append(QChar(u'a' + (seed >> 16) % 26));
    }
    return out;
}

const struct {
    const char* name;
    QString text;
} texts[] = {
    { "empty", QString() },
    { "short", u"Agenda"_qs },
    { "long and repetitive (deflated)", u"Dial in and review the roadmap. "_qs.repeated(120) },
    { "long and varied (kept plain)", varied(3000) },
    { "marks and emoji", u"Caf\u00e9 \U0001F389 e\u0301\n"_qs.repeated(40) },
};

} // namespace

// Kept plain or deflated, a text comes back exactly, and the same text is equal (and hashes
// alike) however each copy is kept: as read, or deflated.
TEST(CompactText, TheSameTextComesBackAndIsEqualHoweverItIsKept)
{
    for (const auto& row : texts) {
        SCOPED_TRACE(row.name);
        const CompactText deflated = CompactText::from(row.text);
        const CompactText read = CompactText::plain(row.text.toUtf8());
        EXPECT_EQ(deflated.text(), row.text);
        EXPECT_EQ(read.text(), row.text);
        EXPECT_EQ(deflated.isEmpty(), row.text.isEmpty());
        EXPECT_EQ(deflated, read);
        EXPECT_EQ(read, deflated);
        EXPECT_EQ(qHash(deflated, 5), qHash(read, 5));
        for (const auto& other : texts) {
            if (other.text == row.text) continue;
            EXPECT_NE(CompactText::from(other.text), deflated) << other.name;
            EXPECT_NE(CompactText::plain(other.text.toUtf8()), deflated) << other.name;
        }
    }
    // Of one length, one character apart: deflated both, or one of them.
    const QString a = u"Dial in and review the roadmap. "_qs.repeated(20);
    QString b = a;
    b[300] = u'X';
    EXPECT_NE(CompactText::from(a), CompactText::from(b));
    EXPECT_NE(CompactText::from(a), CompactText::plain(b.toUtf8()));
    EXPECT_NE(CompactText::plain(a.toUtf8()), CompactText::from(b));
}

// Notes made from one template share a length, as an invitation tool's all do: they must still
// spread over a hash table (one chain of thousands, each probe comparing texts, took minutes),
// and a text kept either way must find its equal there.
TEST(CompactText, NotesOfOneTemplateHashApartAndFindTheirEqual)
{
    constexpr int count = 2000;
    QList<QString> notes;
    for (int i = 0; i < count; ++i)
        notes.append(test::invitationNotes(i));
    ASSERT_GT(notes[0].toUtf8().size(), 2000);
    ASSERT_EQ(notes[0].toUtf8().size(), notes[count - 1].toUtf8().size());

    QList<CompactText> kept;
    QSet<size_t> hashes;
    for (int i = 0; i < count; ++i) {
        kept.append(CompactText::from(notes[i]));
        ASSERT_EQ(kept[i].text(), notes[i]);
        hashes.insert(qHash(kept[i], 0));
    }
    // (Checked before the table is filled: in one chain, filling it takes minutes.)
    ASSERT_EQ(hashes.size(), count);
    QHash<CompactText, int> table;
    for (int i = 0; i < count; ++i)
        table.insert(kept[i], i);
    EXPECT_EQ(table.size(), count);
    const struct {
        const char* name;
        CompactText (*keep)(const QString&);
    } ways[] = {
        { "deflated", &CompactText::from },
        { "as read", [](const QString& t) { return CompactText::plain(t.toUtf8()); } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        for (int i = 0; i < count; i += 97) {
            const CompactText probe = way.keep(notes[i]);
            EXPECT_EQ(qHash(probe, 3), qHash(CompactText::from(notes[i]), 3));
            EXPECT_EQ(table.value(probe, -1), i);
        }
        EXPECT_FALSE(table.contains(way.keep(test::invitationNotes(count))));
    }
}

// Invalid UTF-8 reads as U+FFFD, and equals the text it reads as.
TEST(CompactText, InvalidUtf8ReadsAsReplacementCharacters)
{
    const QByteArray bytes = "caf\xC3 \xFF\xFE" + QByteArray(300, 'x');
    const CompactText read = CompactText::plain(bytes);
    EXPECT_EQ(read.text(), QString::fromUtf8(bytes));
    EXPECT_EQ(read, CompactText::from(QString::fromUtf8(bytes)));
    EXPECT_EQ(CompactText::plain("\xFF" + QByteArray(300, 'y')).text(), u"\uFFFD"_qs + QString(300, u'y'));
}

// Occurrences store their notes as a string, however long.
TEST(CompactText, OccurrenceNotesAreStoredAsText)
{
    for (const auto& row : texts) {
        SCOPED_TRACE(row.name);
        AlertOccurrence o { .id = u"x"_qs, .title = u"t"_qs, .source = u"s"_qs };
        o.notes = CompactText::from(row.text);
        const QJsonObject json = o.toJson();
        EXPECT_EQ(json.value(u"notes").toString(), row.text);
        EXPECT_EQ(AlertOccurrence::fromJson(json), o);
    }
}
