/*
 * Tests the custom alert theme section: turning a theme on through the switch, presets, colour
 * wells, the name field, import and export, and what each of these puts in the store. The section
 * is built over the fixture's store, a fake display-preferences object whose increased-contrast
 * flag the tests flip, and fake dialogs that record the callback each dialog would answer with. A
 * test opens a dialog by clicking, then calls the recorded callback as the user's answer. Edits
 * live in the section's draft until applied, and `open()` builds a new section, so only what the
 * store holds carries across. Files are created under the fixture's `dir`.
 */
#include "FakeThemeDialogs.h"
#include "PreferencesFixture.h"
#include "platform/SettingsKeys.h"
#include "settings/AlertThemePreferences.h"
#include "settings/AlertThemePreview.h"
#include "settings/ColorWell.h"
#include "support/FakeDisplayPrefs.h"
#include "support/Named.h"
#include "support/Unprivileged.h"
#include "platform/DesktopNames.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Import and validation failures show one of these two sentences, compared whole.
const QString schemaSentence = "Theme files must contain only version, name, background, text, and accent.";
const QString contrastSentence = "Text must have at least 4.5:1 contrast against the background.";

// Looks a preset up by name. An unknown name fails the test but returns a default definition so
// the caller can continue.
AlertThemeDefinition preset(const QString& name)
{
    for (const AlertThemeDefinition& p : AlertThemeDefinition::presets())
        if (p.name == name) return p;
    ADD_FAILURE() << "no preset " << name.toStdString();
    return {};
}

class AlertThemePreferencesTest : public PreferencesFixture {
protected:
    void TearDown() override
    {
        // The section is destroyed before the base teardown runs.
        view.reset();
        PreferencesFixture::TearDown();
    }

    // Builds the section as the pane does when it is shown.
    AlertThemePreferences& open()
    {
        view = std::make_unique<AlertThemePreferences>(*defaults, display, dialogs, DesktopNames(DesktopNames::Desktop::other));
        view->show();
        // Every opening clicks the disclosure after show(), so all checks see the section in that
        // state.
        view->disclosure()->click();
        return *view;
    }

    // A missing flag counts as off, and missing data as empty bytes.
    bool enabled() const { return defaults->boolValue(SettingsKeys::customAlertThemeEnabled).value_or(false); }
    QByteArray stored() const { return defaults->data(SettingsKeys::alertThemeData).value_or(QByteArray()); }

    void pickColor(AlertThemePreferences::ColorField field, const QColor& color)
    {
        // Opens the colour dialog, then answers it through the recorded callback. The ASSERT
        // returns only from this helper when no dialog was opened.
        view->well(field)->click();
        ASSERT_TRUE(dialogs.colorChosen);
        dialogs.colorChosen(color);
    }

    QString file(const QString& name, const QByteArray& bytes) const
    {
        // Writes the bytes to a file in `dir` and returns its path; a failed open is recorded, but
        // the path is still returned.
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }

    FakeDisplayPrefs display;
    FakeThemeDialogs dialogs;
    std::unique_ptr<AlertThemePreferences> view;
};

// With an empty store the section shows the Midnight preset, switched off, with no validation text
// or message, and opening it writes nothing.
TEST_F(AlertThemePreferencesTest, AFirstRunShowsMidnightOffWithoutWriting)
{
    auto& v = open();
    EXPECT_FALSE(v.toggle()->isChecked());
    EXPECT_EQ(v.draft(), preset("Midnight"));
    EXPECT_EQ(named<QLineEdit>(&v, "themeName")->text(), "Midnight");
    EXPECT_FALSE(v.preview()->isHidden());
    EXPECT_EQ(v.preview()->accessibleName(), "Theme preview: Midnight");
    EXPECT_TRUE(named<QLabel>(&v, "themeValidation")->isHidden());
    EXPECT_TRUE(named<QLabel>(&v, "themeMessage")->isHidden());
    EXPECT_TRUE(v.contrastNote()->isHidden());
    EXPECT_EQ(v.well(AlertThemePreferences::ColorField::background)->color(), QColor("#101820"));
    EXPECT_EQ(writes->count(), 0);
}

TEST_F(AlertThemePreferencesTest, TheToggleAndThePresetsStoreTheThemeAndSwitchItOn)
{
    auto& v = open();
    // Switching on stores the draft's encoded bytes and sets the flag, both read back after a
    // reopen.
    v.toggle()->click();
    EXPECT_TRUE(v.toggle()->isChecked());
    EXPECT_EQ(reopenedValue(SettingsKeys::alertThemeData), QVariant(*preset("Midnight").encoded()));
    EXPECT_EQ(reopenedValue(SettingsKeys::customAlertThemeEnabled), QVariant(true));
    EXPECT_EQ(v.message(), "Applied Midnight.");

    // Switching off writes only the flag and leaves the last message in place.
    v.toggle()->click();
    EXPECT_FALSE(enabled());
    EXPECT_EQ(v.message(), "Applied Midnight.") << "switching off leaves the sentence";

    // A preset applies at once, whatever the switch showed.
    v.presetMenu()->findChild<QAction*>("Forest")->trigger();
    EXPECT_TRUE(enabled());
    EXPECT_TRUE(v.toggle()->isChecked());
    EXPECT_EQ(stored(), *preset("Forest").encoded());
    EXPECT_EQ(v.message(), "Applied Forest.");

    // The system appearance switches the theme off and keeps it.
    named<QPushButton>(&v, "useSystemAppearance")->click();
    // The flag goes off while the Forest bytes stay stored, and the message is cleared and hidden.
    EXPECT_FALSE(enabled());
    EXPECT_EQ(stored(), *preset("Forest").encoded());
    EXPECT_EQ(v.message(), std::nullopt);
    EXPECT_TRUE(named<QLabel>(&v, "themeMessage")->isHidden());
}

TEST_F(AlertThemePreferencesTest, ALowContrastDraftIsExplainedAndCannotBeAppliedOrExported)
{
    auto& v = open();
    // The picked text colour fails the contrast rule against Midnight's background. The preview
    // hides, and apply and export are disabled while import stays available.
    pickColor(AlertThemePreferences::ColorField::text, QColor("#202830"));
    EXPECT_EQ(v.draft().text, "#202830");
    EXPECT_EQ(named<QLabel>(&v, "themeValidation")->text(), contrastSentence);
    EXPECT_FALSE(named<QLabel>(&v, "themeValidation")->isHidden());
    EXPECT_TRUE(v.preview()->isHidden());
    EXPECT_FALSE(v.applyButton()->isEnabled());
    EXPECT_FALSE(named<QPushButton>(&v, "exportTheme")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(&v, "importTheme")->isEnabled());

    // The switch refuses to turn on: it stays off, shows the contrast sentence as its message and
    // writes nothing.
    v.toggle()->click();
    EXPECT_FALSE(v.toggle()->isChecked());
    EXPECT_EQ(v.message(), contrastSentence);
    EXPECT_EQ(writes->count(), 0);
}

TEST_F(AlertThemePreferencesTest, EditsStayInTheDraftUntilAppliedAndGiveWayToTheStoredTheme)
{
    auto& v = open();
    // Daylight is applied first so the store holds it; writes are then cleared so only the edits
    // below are counted.
    v.presetMenu()->findChild<QAction*>("Daylight")->trigger();
    writes->clear();

    // 0.2, 0.1 and 0.6 of 255 are 51, 25.5 and 153. The 25.5 rounds half away from zero to 26,
    // giving 33, 1A and 99, and the 0.5 alpha is dropped.
    pickColor(AlertThemePreferences::ColorField::accent, QColor::fromRgbF(0.2f, 0.1f, 0.6f, 0.5f));
    EXPECT_EQ(dialogs.colorTitle, "Accent");
    EXPECT_EQ(v.draft().accent, "#331A99") << "opaque, upper case, rounded half away from zero";
    // The typed text is appended to the existing name, so "Daylight" becomes "Daylight & co".
    QTest::keyClicks(named<QLineEdit>(&v, "themeName"), " & co");
    EXPECT_EQ(v.draft().name, "Daylight & co");
    EXPECT_EQ(writes->count(), 0);

    // Returning to the pane builds the section again from the stored theme.
    open();
    EXPECT_EQ(view->draft(), preset("Daylight"));
    EXPECT_EQ(writes->count(), 0);
    // Applying the rebuilt draft reports Daylight, not the edited name, since the edits were
    // discarded.
    view->applyButton()->click();
    EXPECT_EQ(view->message(), "Applied Daylight.");
}

TEST_F(AlertThemePreferencesTest, AnUnreadableStoredThemeSwitchesTheThemeOffOnlyWhenItWasOn)
{
    // The stored bytes are a truncated JSON object. With the flag absent, the failure is silent
    // and the draft falls back to Midnight.
    seed({ { SettingsKeys::alertThemeData, QByteArray("{\"name\":") } });
    auto& quiet = open();
    EXPECT_EQ(quiet.message(), std::nullopt);
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(quiet.draft(), preset("Midnight"));

    // Only the flag is seeded, and the unreadable bytes seeded above stay. Opening with the flag
    // on writes it off and reports the restore.
    seed({ { SettingsKeys::customAlertThemeEnabled, true } });
    auto& v = open();
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(v.toggle()->isChecked());
    EXPECT_EQ(v.message(), "The saved theme couldn’t be read. System appearance has been restored.");
    EXPECT_EQ(stored(), QByteArray("{\"name\":")) << "the bytes stay";
}

TEST_F(AlertThemePreferencesTest, IncreasedContrastShowsTheNoteAndStillApplies)
{
    auto& v = open();
    // The note follows the display's flag while the section is open, and applying is not blocked
    // by it.
    display.setIncreasedContrast(true);
    EXPECT_FALSE(v.contrastNote()->isHidden());
    v.applyButton()->click();
    EXPECT_TRUE(enabled());
    display.setIncreasedContrast(false);
    EXPECT_TRUE(v.contrastNote()->isHidden());
}

TEST_F(AlertThemePreferencesTest, ImportReadsOnlySmallRegularThemeFilesAndNeverStores)
{
    const QByteArray valid = *preset("Forest").encoded();
    QByteArray padded = valid;
    // Spaces bring the valid Forest JSON to exactly maximumBytes, and one more space makes
    // `tooLong`.
    padded.append(QByteArray(AlertThemeDefinition::maximumBytes - valid.size(), ' '));
    QByteArray tooLong = padded + ' ';
    // `extra` keeps every valid field and adds a key outside the schema; `faint` replaces the text
    // colour with one that fails contrast.
    QJsonObject extra = QJsonDocument::fromJson(valid).object();
    extra.insert("author", "me");
    QJsonObject faint = QJsonDocument::fromJson(valid).object();
    faint.insert("text", "#1A3530");
    const QString fifo = dir.filePath("pipe.json");
    // A FIFO, a directory and /dev/zero are not regular files, and each must fail with the schema
    // sentence.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.json");

    struct Case {
        QString name;
        QString path;
        std::optional<QString> failure; // none: imports Forest
    };
    const Case cases[] = {
        { "4096 bytes", file("exact.json", padded), std::nullopt },
        { "4097 bytes", file("long.json", tooLong), "Choose a theme JSON file no larger than 4 KB." },
        { "a folder", dir.filePath("folder.json"), schemaSentence },
        { "a FIFO", fifo, schemaSentence },
        { "a device", "/dev/zero", schemaSentence },
        { "missing", dir.filePath("gone.json"), "The file couldn’t be opened: No such file or directory." },
        { "an extra key", file("extra.json", QJsonDocument(extra).toJson()), schemaSentence },
        { "low contrast", file("faint.json", QJsonDocument(faint).toJson()), contrastSentence },
        { "not JSON", file("text.json", "hello"), schemaSentence },
    };
    // Each case opens a fresh section and answers its import dialog with the case's path. A
    // failure keeps the Midnight draft, and a success only replaces the draft, never the store.
    for (const Case& c : cases) {
        auto& v = open();
        named<QPushButton>(&v, "importTheme")->click();
        ASSERT_TRUE(dialogs.importChosen) << c.name.toStdString();
        dialogs.importChosen(c.path);
        if (c.failure) {
            EXPECT_EQ(v.message(), "Import failed: " + *c.failure) << c.name.toStdString();
            EXPECT_EQ(v.draft(), preset("Midnight")) << c.name.toStdString();
        } else {
            EXPECT_EQ(v.message(), "Imported Forest. Review the preview, then choose Apply theme.");
            EXPECT_EQ(v.draft(), preset("Forest"));
        }
        EXPECT_EQ(writes->count(), 0) << c.name.toStdString();
        // Cleared so that the next case's ASSERT proves its own click opened a dialog.
        dialogs.importChosen = nullptr;
    }
}

TEST_F(AlertThemePreferencesTest, AnUnreadableFileSaysItCouldNotBeOpened)
{
    // Returns at once when Unprivileged::ranInChild() is true. Mode 0 yields "Permission denied"
    // only for a process whose privileges do not bypass file modes.
    if (Unprivileged::ranInChild()) return;
    const QString locked = file("locked.json", *preset("Forest").encoded());
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    EXPECT_EQ(AlertThemePreferences::readThemeFile(locked).error(), "The file couldn’t be opened: Permission denied.");
}

TEST_F(AlertThemePreferencesTest, ExportWritesAJsonFileThatImportsBack)
{
    auto& v = open();
    v.presetMenu()->findChild<QAction*>("Forest")->trigger();
    named<QPushButton>(&v, "exportTheme")->click();
    EXPECT_EQ(dialogs.suggestedName, "Vantorel Theme");
    EXPECT_EQ(dialogs.lastParent, &v);
    // The chosen path has no suffix, and the export adds .json to it.
    dialogs.exportChosen(dir.filePath("Mine"));
    EXPECT_EQ(v.message(), "Theme exported.");
    QFile written(dir.filePath("Mine.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the importer shows only .json files";
    EXPECT_EQ(written.readAll(), *preset("Forest").encoded());
    // The written file must not be readable by group or others.
    EXPECT_EQ(written.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // Daylight is applied in between so that the import visibly brings Forest back into the draft.
    v.presetMenu()->findChild<QAction*>("Daylight")->trigger();
    named<QPushButton>(&v, "importTheme")->click();
    dialogs.importChosen(dir.filePath("Mine.json"));
    EXPECT_EQ(v.draft(), preset("Forest"));
}

TEST_F(AlertThemePreferencesTest, AnExportThatDoesNotReachTheDiskSaysSo)
{
    auto& v = open();
    const QString existing = file("Taken.json", "keep");
    struct Case {
        const char* name;
        QString path;
        const char* start;
    };
    // A missing folder must not be created, and adding .json to "Taken" must not overwrite the
    // existing Taken.json; each message is checked by its start only.
    const Case cases[] = {
        { "no such folder", dir.filePath("nowhere/Theme.json"), "Export failed: Could not create a file in" },
        { "suffix would replace a file", dir.filePath("Taken"), "Export failed: A file named “Taken.json” already exists." },
    };
    for (const Case& c : cases) {
        named<QPushButton>(&v, "exportTheme")->click();
        dialogs.exportChosen(c.path);
        ASSERT_TRUE(v.message()) << c.name;
        EXPECT_TRUE(v.message()->startsWith(c.start)) << c.name << ": " << v.message()->toStdString();
    }
    // The existing file keeps its bytes, and no folder was made for the first case.
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
}

TEST_F(AlertThemePreferencesTest, ADialogAnsweredAfterThePaneClosedChangesNothing)
{
    // The import, export and colour dialogs are left open, and then the section is destroyed.
    // Answering them afterwards must create no file and write nothing to the store.
    auto& v = open();
    named<QPushButton>(&v, "importTheme")->click();
    named<QPushButton>(&v, "exportTheme")->click();
    v.well(AlertThemePreferences::ColorField::text)->click();
    view.reset();
    dialogs.importChosen(file("theme.json", *preset("Forest").encoded()));
    dialogs.exportChosen(dir.filePath("late.json"));
    dialogs.colorChosen(Qt::white);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("late.json")));
    EXPECT_EQ(writes->count(), 0);
}

} // namespace
