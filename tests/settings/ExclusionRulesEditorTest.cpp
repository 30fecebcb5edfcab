/*
 * Tests the exclusion rules editor over the settings fixture's store. An empty store opens without
 * writing, and the first save creates the exclusionRules JSON list. Row switches, edits and
 * deletes keep ids and order. Fifty rules is the limit, and a refused draft stays open in its
 * sheet. Pattern length is counted in user-perceived characters. The explanation follows the match
 * picker, and Escape discards the sheet. The helpers seed the store and reset the write count,
 * read the stored list, and set the pattern text.
 */
#include "SettingsFixture.h"
#include "platform/SettingsKeys.h"
#include "settings/ExclusionRulesEditor.h"
#include "ui/NativeEditor.h"
#include "support/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// The red lines under the form that are shown now (length, refusal), in order.
QStringList shownMessages(const ExclusionRuleForm* form)
{
    // Labels are taken in the order length message then refusal message, and one counts only when
    // not hidden and holding text. isHidden rather than isVisible lets this work while the form is
    // not shown.
    QStringList out;
    for (const char* name : { "tooLongMessage", "refusedMessage" }) {
        const QLabel* label = named<QLabel>(form, QString::fromLatin1(name));
        if (!label->isHidden() && !label->text().isEmpty()) out.append(label->text());
    }
    return out;
}

EventExclusionRule rule(const QString& pattern)
{
    EventExclusionRule r;
    r.pattern = pattern;
    return r;
}

class ExclusionRulesTest : public SettingsFixture {
public:
    // Replaces only the exclusion list with count rules named Rule 0, Rule 1 and so on, keeping
    // the other alert rule fields. It then clears the write count, so a test counts only the
    // editor's writes.
    void storeRules(int count)
    {
        AlertRules rules = store->value();
        QList<EventExclusionRule> list;
        for (int i = 0; i < count; ++i) list.append(rule(QStringLiteral("Rule %1").arg(i)));
        rules.exclusionRules = list;
        store->setValue(rules);
        writes->clear();
    }

    // An absent list reads as empty.
    QList<EventExclusionRule> stored() { return store->value().exclusionRules.value_or(QList<EventExclusionRule>()); }

    // Sets the text directly rather than typing, so the save button and messages checked
    // afterwards show the form reacting to any text change.
    static void type(ExclusionRuleForm* form, const QString& text) { named<QPlainTextEdit>(form, "rulePattern")->setPlainText(text); }
};

TEST_F(ExclusionRulesTest, OpeningOnAnEmptyStoreWritesNothingAndTheFirstSaveCreatesTheList)
{
    ExclusionRulesEditor editor(store.get());
    EXPECT_EQ(editor.rowCount(), 0);
    EXPECT_TRUE(editor.addButton()->isEnabled());
    EXPECT_EQ(writes->count(), 0);
    EXPECT_FALSE(defaults->contains(SettingsKeys::alertRules));

    editor.addButton()->click();
    ASSERT_NE(editor.form(), nullptr);
    EXPECT_EQ(editor.form()->editor()->title(), QStringLiteral("Exclude matching events"));
    // An empty pattern cannot be saved.
    EXPECT_FALSE(editor.form()->saveButton()->isEnabled());
    type(editor.form(), QStringLiteral("Lunch & learn"));
    // Emitting activated alone stores the choice: field index 2 becomes "location" and match index
    // 4 becomes "wildcard". The enabled switch starts on, so one click stores false.
    named<QComboBox>(editor.form(), "ruleField")->activated(2);
    named<QComboBox>(editor.form(), "ruleMatch")->activated(4);
    named<QCheckBox>(editor.form(), "ruleCaseSensitive")->click();
    editor.form()->enabledSwitch()->click();
    editor.form()->saveButton()->click();
    EXPECT_EQ(editor.form(), nullptr);
    EXPECT_FALSE(editor.editing());
    EXPECT_EQ(writes->count(), 1);

    const QJsonArray list = storedJson().value(u"exclusionRules").toArray();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject r = list.at(0).toObject();
    EXPECT_EQ(r.value(u"pattern"), QJsonValue(QStringLiteral("Lunch & learn")));
    EXPECT_EQ(r.value(u"field"), QJsonValue(QStringLiteral("location")));
    EXPECT_EQ(r.value(u"comparison"), QJsonValue(QStringLiteral("wildcard")));
    EXPECT_EQ(r.value(u"caseSensitive"), QJsonValue(true));
    EXPECT_EQ(r.value(u"enabled"), QJsonValue(false));
    // The file reread from disk must hold the same rules as the live store.
    EXPECT_EQ(reopened().exclusionRules, store->value().exclusionRules);

    // The row shows the rule as plain text, with its third line.
    QWidget* row = editor.row(stored().at(0).id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("pattern"))->text(), QStringLiteral("Lunch & learn"));
    QStringList texts;
    for (const QLabel* l : row->findChildren<QLabel*>()) texts.append(l->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Location \u00b7 Wildcard pattern")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Case sensitive")));
    EXPECT_EQ(row->findChild<QPushButton*>(QStringLiteral("edit"))->accessibleName(),
        QStringLiteral("Edit exclusion for Lunch & learn"));
}

TEST_F(ExclusionRulesTest, RowSwitchEditAndDeleteKeepTheOrder)
{
    storeRules(3);
    const QList<EventExclusionRule> before = stored();
    ExclusionRulesEditor editor(store.get());
    EXPECT_EQ(writes->count(), 0);

    // The row switch writes at once and keeps the list at three rules.
    editor.row(before[1].id)->findChild<QCheckBox*>(QStringLiteral("enabled"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(stored()[1].enabled);
    EXPECT_EQ(stored().size(), 3);
    EXPECT_FALSE(editor.row(before[1].id)->findChild<QCheckBox*>(QStringLiteral("enabled"))->isChecked());

    // Editing and cancelling changes nothing; editing and saving replaces in place.
    editor.row(before[0].id)->findChild<QPushButton*>(QStringLiteral("edit"))->click();
    type(editor.form(), QStringLiteral("changed"));
    editor.form()->cancelButton()->click();
    EXPECT_EQ(stored()[0].pattern, QStringLiteral("Rule 0"));
    editor.row(before[0].id)->findChild<QPushButton*>(QStringLiteral("edit"))->click();
    type(editor.form(), QStringLiteral("changed"));
    editor.form()->saveButton()->click();
    EXPECT_EQ(stored()[0].pattern, QStringLiteral("changed"));
    EXPECT_EQ(stored()[0].id, before[0].id);

    // Deleting the middle rule leaves rules 0 and 2 in order. The three writes are the switch, the
    // save and the delete.
    editor.row(before[1].id)->findChild<QToolButton*>(QStringLiteral("delete"))->click();
    QApplication::processEvents();
    ASSERT_EQ(stored().size(), 2);
    EXPECT_EQ(stored()[0].id, before[0].id);
    EXPECT_EQ(stored()[1].id, before[2].id);
    EXPECT_EQ(editor.rowCount(), 2);
    EXPECT_EQ(writes->count(), 3);
    EXPECT_EQ(reopened().exclusionRules, store->value().exclusionRules);
}

TEST_F(ExclusionRulesTest, TheFiftiethRuleDisablesAddAndAFiftyFirstKeepsTheSheetOpen)
{
    storeRules(49);
    ExclusionRulesEditor editor(store.get());
    EXPECT_TRUE(editor.addButton()->isEnabled());
    editor.addButton()->click();
    type(editor.form(), QStringLiteral("fiftieth"));
    editor.form()->saveButton()->click();
    EXPECT_EQ(stored().size(), 50);
    EXPECT_FALSE(editor.addButton()->isEnabled());

    // A second sheet opened on a new rule while there were 49 rules, saved after the 50th arrived.
    storeRules(49);
    editor.addButton()->click();
    type(editor.form(), QStringLiteral("one too many"));
    storeRules(50);
    editor.form()->saveButton()->click();
    ASSERT_NE(editor.form(), nullptr) << "the refused rule stays in its sheet";
    EXPECT_TRUE(editor.sheet()->isVisible());
    EXPECT_EQ(shownMessages(editor.form()), QStringList { QStringLiteral("You already have 50 rules. Delete one before adding another.") });
    EXPECT_EQ(stored().size(), 50);
    EXPECT_EQ(editor.form()->rule().pattern, QStringLiteral("one too many"));

    // At 50, switching and saving an edited rule still work.
    const EventExclusionRule last = stored().last();
    // The limit blocks only new rules: editing or switching a rule at 50 still saves, and the
    // count stays 50.
    editor.closeSheet();
    editor.row(last.id)->findChild<QPushButton*>(QStringLiteral("edit"))->click();
    type(editor.form(), QStringLiteral("edited at the limit"));
    editor.form()->saveButton()->click();
    EXPECT_EQ(editor.form(), nullptr);
    EXPECT_EQ(stored().last().pattern, QStringLiteral("edited at the limit"));
    editor.row(last.id)->findChild<QCheckBox*>(QStringLiteral("enabled"))->click();
    EXPECT_FALSE(stored().last().enabled);
    EXPECT_EQ(stored().size(), 50);
}

// The 256 limit counts user-perceived characters, so a skin-toned thumb of four code units, a
// joined family, or e with a combining accent each count as one. Trailing spaces count toward the
// limit, while blank or empty patterns cannot be saved but show no length message.
TEST_F(ExclusionRulesTest, PatternLengthCountsCharactersAsTheEngineDoes)
{
    const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD"); // one character, four code units
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character
    const QString accented = QStringLiteral("e\u0301"); // one character, two code units
    struct Case {
        const char* name;
        QString pattern;
        bool savable;
        bool tooLong;
    };
    const QList<Case> cases {
        { "255 letters", QString(255, u'a'), true, false },
        { "256 letters", QString(256, u'a'), true, false },
        { "257 letters", QString(257, u'a'), false, true },
        { "256 emoji with modifiers", thumb.repeated(256), true, false },
        { "257 emoji with modifiers", thumb.repeated(257), false, true },
        { "256 joined families", family.repeated(256), true, false },
        { "255 accented letters", accented.repeated(255), true, false },
        { "256 accented letters", accented.repeated(256), true, false },
        { "257 accented letters", accented.repeated(257), false, true },
        { "256 letters and trailing spaces", QString(256, u'a') + QStringLiteral("  "), false, true },
        { "spaces only", QStringLiteral("   "), false, false },
        { "empty", QString(), false, false },
    };
    ExclusionRulesEditor editor(store.get());
    editor.addButton()->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(editor.form(), c.pattern);
        EXPECT_EQ(editor.form()->saveButton()->isEnabled(), c.savable);
        EXPECT_EQ(shownMessages(editor.form()).contains(QStringLiteral("Use up to 256 characters.")), c.tooLong);
    }
    // A pattern of 1024 code units at the limit survives a save and a reread.
    type(editor.form(), thumb.repeated(256));
    editor.form()->saveButton()->click();
    EXPECT_EQ(reopened().exclusionRules->first().pattern, thumb.repeated(256));
}

// Match index 0 shows the plain explanation; Wildcard pattern, at index 4, adds text that starts
// with "Matches the whole field.". Only saving writes, so changing the picker stores nothing.
TEST_F(ExclusionRulesTest, ExplanationFollowsTheMatchPicker)
{
    ExclusionRulesEditor editor(store.get());
    editor.addButton()->click();
    const QString plain = QStringLiteral("Matching events and their snoozes won’t alert.");
    EXPECT_EQ(editor.form()->explanation(), plain);
    const int wildcard = named<QComboBox>(editor.form(), "ruleMatch")->findText(QStringLiteral("Wildcard pattern"));
    ASSERT_EQ(wildcard, 4);
    named<QComboBox>(editor.form(), "ruleMatch")->setCurrentIndex(wildcard);
    named<QComboBox>(editor.form(), "ruleMatch")->activated(wildcard);
    EXPECT_TRUE(editor.form()->explanation().startsWith(QStringLiteral("Matches the whole field.")));
    named<QComboBox>(editor.form(), "ruleMatch")->activated(0);
    EXPECT_EQ(editor.form()->explanation(), plain);
    QStringList labels;
    for (int i = 0; i < named<QComboBox>(editor.form(), "ruleMatch")->count(); ++i) labels.append(named<QComboBox>(editor.form(), "ruleMatch")->itemText(i));
    EXPECT_EQ(labels, (QStringList { "Contains", "Equals", "Starts with", "Ends with", "Wildcard pattern" }));
    EXPECT_EQ(writes->count(), 0);
}

// Escape on the sheet closes the draft, leaves editing mode and writes nothing.
TEST_F(ExclusionRulesTest, EscapeClosesTheSheetWithoutSaving)
{
    ExclusionRulesEditor editor(store.get());
    editor.show();
    editor.addButton()->click();
    type(editor.form(), QStringLiteral("draft"));
    QTest::keyClick(editor.sheet(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(editor.form(), nullptr);
    EXPECT_FALSE(editor.editing());
    EXPECT_EQ(writes->count(), 0);
}

} // namespace
