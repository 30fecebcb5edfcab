// Pictures of the Reminders page and the reminder editor for people to look at, in light and dark
// palettes, written into the build folder (tests/dashboard/screenshots).
#include "DashboardFixture.h"
#include "support/ScreenshotFolder.h"

#include "app/AppModel.h"
#include "dashboard/ReminderEditor.h"
#include "ui/NativeEditor.h"
#include "support/KitPalette.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Each test sets the palette on the whole application, reopens the dashboard, and saves grabs of
// its window or of the open sheet.
class RemindersScreenshotTest : public DashboardFixture {
protected:
    void TearDown() override
    {
        // The palette set inside a test stays on the application, so it goes back to light before
        // the base fixture tears down. Otherwise a dark pass would carry into the tests that
        // follow.
        QApplication::setPalette(KitPalette::light());
        DashboardFixture::TearDown();
    }

    void shoot(QWidget* widget, const QString& name, bool dark)
    {
        // Pending events are handled first, so layout and painting from the last change reach the
        // grab. The image must not be null and must save under its name and palette.
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }

    void openReminders()
    {
        // Only the reminder editor sheet is supplied, which gives createReminder and editReminder
        // a sheet to open.
        DashboardSheets sheets;
        sheets.reminderEditor = &ReminderEditor::sheet;
        open(sheets);
        // The window gets a fixed size, so every picture has the same frame.
        window->resize(1000, 760);
        dashboard().setSelection(Destination::reminders);
    }
};

TEST_F(RemindersScreenshotTest, RemindersPageAndEditor)
{
    launch();
    // Each palette gets a fresh window. The palette is set before openReminders builds the window,
    // and window.reset() at the end of the pass throws it away.
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openReminders();
        shoot(window.get(), QStringLiteral("reminders-empty"), dark);
        dashboard().createReminder();
        ASSERT_NE(openSheet(), nullptr);
        shoot(openSheet(), QStringLiteral("reminder-editor-new"), dark);
        // The sheet is shrunk to the editor's smallest size to picture its tightest layout.
        openSheet()->resize(NativeEditor::minimum);
        shoot(openSheet(), QStringLiteral("reminder-editor-minimum"), dark);
        // The sheet is closed by rejecting it before its window is reset.
        openSheet()->reject();
        window.reset();
    }

    // The three reminders are added once, outside the loop, so both palettes picture the same
    // list. Their later arguments differ from row to row, and the third title is long enough to
    // wrap.
    app->model.addReminder(QStringLiteral("Send the invoices"), T + 3 * 86400, 0, QString());
    app->model.addReminder(QStringLiteral("Stretch"), T + 1800, 1, QStringLiteral("Neck, shoulders and back."));
    app->model.addReminder(QStringLiteral("Weekly review with a title long enough to wrap the row's text"), T + 7200, 7, QString());
    for (const bool dark : { false, true }) {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openReminders();
        shoot(window.get(), QStringLiteral("reminders-three"), dark);
        dashboard().editReminder(app->model.reminders()[1]);
        ASSERT_NE(openSheet(), nullptr);
        shoot(openSheet(), QStringLiteral("reminder-editor-edit"), dark);
        openSheet()->reject();
        window.reset();
    }
}

// The page after changes made while it was on screen: rows added above, between and below the
// others, one renamed to wrap, one deleted.
TEST_F(RemindersScreenshotTest, RemindersPageAfterChangesWhileShown)
{
    launch();
    for (const bool dark : { false, true }) {
        // The starting reminders are set up before the window opens and the changes are made after
        // it opens, so the page is on screen while they happen.
        remindersBeforeTheChanges();
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        openReminders();
        changeRemindersWhileShown();
        shoot(window.get(), QStringLiteral("reminders-after-changes"), dark);
        window.reset();
    }
}

} // namespace
} // namespace vantorel::test
