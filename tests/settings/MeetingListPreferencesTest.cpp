/*
 * Tests the two list editors, one for custom meeting domains and one for URL patterns. Each keeps
 * a draft in a text field, validates and normalises it, and saves it as one string under its key.
 * `runCases` drives table rows through either editor: it seeds the stored string, types the draft,
 * and checks validity, message and Save state. For enabled rows it then saves and reads the value
 * back through a second store on the same file. The helpers build numbered hosts and patterns to
 * reach the size limits, and the other tests cover outside writes while shown and stored values of
 * the wrong type.
 */
#include "SettingsFixture.h"
#include "settings/MeetingListPreferences.h"
#include "support/Named.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Builds `count` hosts with two zero-padded digits, joined by `separator`. For example, `hosts(3)`
// gives "h00.example.com\nh01.example.com\nh02.example.com", so up to 100 hosts are distinct and
// already in sorted order.
QString hosts(int count, const QString& separator = QStringLiteral("\n"))
{
    QStringList out;
    for (int i = 0; i < count; ++i) out.append(QStringLiteral("h%1.example.com").arg(i, 2, 10, QLatin1Char('0')));
    return out.join(separator);
}

// Builds `count` pattern lines that cycle through `distinct` values. `patterns(65, 10)` repeats
// r00 to r09 over 65 lines. `patterns(n, n)` has no repeats and is already sorted, so it equals
// its normalised form.
QString patterns(int count, int distinct)
{
    QStringList out;
    for (int i = 0; i < count; ++i) out.append(QStringLiteral("https://meet.example.com/r%1/*").arg(i % distinct, 2, 10, QLatin1Char('0')));
    return out.join(u'\n');
}

using MeetingListTest = SettingsFixture;

TEST_F(MeetingListTest, OpeningOnAnEmptyStoreWritesNothing)
{
    // Both editors read the same store; neither may write when built or shown, not even an empty
    // default.
    MeetingDomainPreferences domains(defaults.get());
    MeetingPatternPreferences patterns(defaults.get());
    domains.show();
    patterns.show();
    EXPECT_EQ(domains.draft(), QString());
    EXPECT_FALSE(domains.saveButton()->isEnabled());
    EXPECT_FALSE(patterns.saveButton()->isEnabled());
    EXPECT_EQ(writes->count(), 0);
}

// One row: `draft` is typed over `savedBefore`, and `invalid` means a message is shown. `enabled`
// is Save's state, which stays off when the draft normalises to what is already stored.
struct ListCase {
    const char* name;
    QString draft;
    QString savedBefore;
    bool invalid;
    bool enabled;
    QString savedAfter; // what saving stores, when enabled
};

void runCases(SettingsFixture& f, const QList<ListCase>& cases, bool domains)
{
    const QString key = domains ? QStringLiteral("customMeetingDomains") : QStringLiteral("customMeetingPatterns");
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeded before the editor is built so the editor starts from this stored value.
        f.defaults->setString(key, c.savedBefore);
        std::unique_ptr<MeetingListPreferences> editor;
        if (domains) editor = std::make_unique<MeetingDomainPreferences>(f.defaults.get());
        else editor = std::make_unique<MeetingPatternPreferences>(f.defaults.get());
        // Setting the text directly must be enough to revalidate; no keystrokes are sent.
        named<QPlainTextEdit>(editor, "listText")->setPlainText(c.draft);
        EXPECT_EQ(editor->isInvalid(), c.invalid);
        EXPECT_EQ(!editor->message().isEmpty(), c.invalid);
        EXPECT_EQ(editor->saveButton()->isEnabled(), c.enabled);
        if (!c.enabled) continue;
        editor->saveButton()->click();
        EXPECT_EQ(f.defaults->string(key), c.savedAfter);
        // After saving, the field itself is replaced by the normalised list.
        EXPECT_EQ(editor->draft(), c.savedAfter) << "the field shows the normalised list";
        EXPECT_FALSE(editor->saveButton()->isEnabled());
        // A second store opened on the same path shows the saved string is in the file, held as a
        // string.
        UserDefaults fresh(f.path());
        EXPECT_EQ(fresh.string(key), c.savedAfter);
        EXPECT_TRUE(fresh.object(key).typeId() == QMetaType::QString);
    }
}

TEST_F(MeetingListTest, Domains)
{
    // Line separators besides LF: U+2028, U+2029 and NEL must split lines just as CR and CRLF do.
    const QString ls = QString(QChar(0x2028)), ps = QString(QChar(0x2029)), nel = QString(QChar(0x85));
    // The rows show the domain rules. Hosts are lower-cased, repeats dropped ignoring case, blanks
    // ignored and the rest sorted, with at most 50 distinct hosts. Schemes, paths, ports, a
    // trailing dot and a single label are refused, while a dotted IPv4 address passes. "Reordered
    // and spaced only" leaves Save off because it normalises to the stored list.
    const QList<ListCase> cases {
        { "empty over empty", QString(), QString(), false, false, {} },
        { "blank lines over a list", QStringLiteral(" \n\n\t"), QStringLiteral("a.example.com"), false, true, QString() },
        { "repeat in capitals", QStringLiteral("Meet.Example.COM\nmeet.example.com"), QString(), false, true,
            QStringLiteral("meet.example.com") },
        { "CRLF", QStringLiteral("b.example.com\r\na.example.com\r\n"), QString(), false, true,
            QStringLiteral("a.example.com\nb.example.com") },
        { "U+2028, U+2029, U+0085 and CR", QStringLiteral("d.example.com") + ls + QStringLiteral("c.example.com") + ps
                + QStringLiteral("b.example.com") + nel + QStringLiteral("a.example.com\re.example.com"),
            QString(), false, true, QStringLiteral("a.example.com\nb.example.com\nc.example.com\nd.example.com\ne.example.com") },
        { "reordered and spaced only", QStringLiteral("  b.example.com\r\n\r\nA.example.com "),
            QStringLiteral("a.example.com\nb.example.com"), false, false, {} },
        { "scheme", QStringLiteral("https://meet.example.com"), QString(), true, false, {} },
        { "path", QStringLiteral("meet.example.com/x"), QString(), true, false, {} },
        { "port", QStringLiteral("meet.example.com:443"), QString(), true, false, {} },
        { "trailing dot", QStringLiteral("meet.example.com."), QString(), true, false, {} },
        { "no dot", QStringLiteral("meet"), QString(), true, false, {} },
        { "numeric host", QStringLiteral("10.0.0.1"), QString(), false, true, QStringLiteral("10.0.0.1") },
        { "50 distinct", hosts(50, QStringLiteral("\r\n")), QString(), false, true, hosts(50) },
        { "51 distinct", hosts(51, ls), QString(), true, false, {} },
        { "50 distinct with repeats", hosts(50) + u'\n' + hosts(10).toUpper(), QString(), false, true, hosts(50) },
    };
    runCases(*this, cases, true);
}

TEST_F(MeetingListTest, Patterns)
{
    const QString ls = QString(QChar(0x2028));
    // 25 bytes of prefix plus 1024 letters gives a 1049-byte line, past the 1024-byte limit.
    const QString tooLong = QStringLiteral("https://meet.example.com/") + QString(1024, u'a');
    // The rows show the pattern rules. Scheme and host are lower-cased but the path is kept,
    // repeats are dropped and lines sorted; "*.example.org" sorts before "meet" because '*' comes
    // before 'm'. 64 lines pass even when blanks lie between them, but 65 lines fail though only
    // 10 are distinct, so the limit counts non-blank lines as typed. A scheme and a path are
    // required; credentials, ports, spaces and backslashes are refused.
    const QList<ListCase> cases {
        { "blank only over empty", QStringLiteral("\r\n \r\n"), QString(), false, false, {} },
        { "CRLF and U+2028, scheme and host lower-cased", QStringLiteral("HTTPS://Meet.Example.com/A/*\r\nhttps://*.example.org/m?x=*")
                + ls + QStringLiteral("https://meet.example.com/A/*"),
            QString(), false, true, QStringLiteral("https://*.example.org/m?x=*\nhttps://meet.example.com/A/*") },
        { "64 lines, 54 distinct", patterns(64, 54), QString(), false, true, patterns(54, 54) },
        { "65 lines with repeats", patterns(65, 10), QString(), true, false, {} },
        { "64 lines with blanks between", patterns(64, 64).replace(u'\n', QStringLiteral("\n\n")), QString(), false, true, patterns(64, 64) },
        { "no scheme", QStringLiteral("meet.example.com/x"), QString(), true, false, {} },
        { "credentials", QStringLiteral("https://me@meet.example.com/x"), QString(), true, false, {} },
        { "port", QStringLiteral("https://meet.example.com:8443/x"), QString(), true, false, {} },
        { "no path", QStringLiteral("https://meet.example.com"), QString(), true, false, {} },
        { "space", QStringLiteral("https://meet.example.com/a b"), QString(), true, false, {} },
        { "backslash", QStringLiteral("https://meet.example.com/a\\b"), QString(), true, false, {} },
        { "over 1024 bytes", tooLong, QString(), true, false, {} },
        { "same list in another order", QStringLiteral("https://b.example.com/x\nhttps://a.example.com/x"),
            QStringLiteral("https://a.example.com/x\nhttps://b.example.com/x"), false, false, {} },
    };
    runCases(*this, cases, false);
}

TEST_F(MeetingListTest, ShowingReloadsTheDraftAndAnOutsideChangeKeepsTheCursor)
{
    // Stored before the editor exists, so showing it loads this list.
    defaults->setString(QStringLiteral("customMeetingDomains"), QStringLiteral("a.example.com"));
    MeetingDomainPreferences editor(defaults.get());
    editor.show();
    EXPECT_EQ(editor.draft(), QStringLiteral("a.example.com"));

    QTextCursor cursor = named<QPlainTextEdit>(&editor, "listText")->textCursor();
    // The caret is placed inside the first line, at offset 3.
    cursor.setPosition(3);
    named<QPlainTextEdit>(&editor, "listText")->setTextCursor(cursor);
    // The draft still matches storage, so an outside write replaces the text and must leave the
    // caret where it was.
    defaults->setString(QStringLiteral("customMeetingDomains"), QStringLiteral("a.example.com\nb.example.com"));
    EXPECT_EQ(editor.draft(), QStringLiteral("a.example.com\nb.example.com"));
    EXPECT_EQ(named<QPlainTextEdit>(&editor, "listText")->textCursor().position(), 3);

    // Unsaved edits are kept; going off screen and back loads the stored list again.
    named<QPlainTextEdit>(&editor, "listText")->setPlainText(QStringLiteral("c.example.com"));
    defaults->setString(QStringLiteral("customMeetingDomains"), QStringLiteral("d.example.com"));
    EXPECT_EQ(editor.draft(), QStringLiteral("c.example.com"));
    // Save stays on because the unsaved draft differs from the newly stored value.
    EXPECT_TRUE(editor.saveButton()->isEnabled());
    // Hiding and showing again reloads from storage and discards the unsaved edit.
    editor.hide();
    editor.show();
    EXPECT_EQ(editor.draft(), QStringLiteral("d.example.com"));
}

TEST_F(MeetingListTest, AStoredValueOfAnotherTypeIsShownAsEmptyAndLeftAlone)
{
    // An integer under a key the editor reads as a string.
    defaults->setInteger(QStringLiteral("customMeetingPatterns"), 7);
    // Cleared so the seeding write is not counted against the editor.
    writes->clear();
    MeetingPatternPreferences editor(defaults.get());
    editor.show();
    EXPECT_EQ(editor.draft(), QString());
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    EXPECT_EQ(writes->count(), 0);
    // The integer must still be there; the editor may not save over it with its empty draft.
    EXPECT_EQ(defaults->integer(QStringLiteral("customMeetingPatterns")), 7);
}

} // namespace
