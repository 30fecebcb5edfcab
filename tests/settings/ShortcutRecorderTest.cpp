/*
 * Tests recording global shortcuts in the General pane of the settings window. bindingFor turns a
 * key press plus the fake keyboard layout into a stored key code, a modifier mask and a label.
 * Clicking a record button opens a window-modal sheet; its recorder takes the press, assigns it
 * through GlobalShortcuts, registers it with the fake key grabber and saves it under the
 * globalShortcuts setting. The tests also cover refused and unsavable combinations, the two
 * meanings of Escape, and that the app's own global and application shortcuts stay quiet while
 * recording.
 */
#include "SettingsWindowFixture.h"
#include "platform/SettingsKeys.h"
#include "settings/GeneralPane.h"
#include "settings/GlobalShortcutPreferences.h"
#include "settings/ShortcutRecorder.h"
#include "settings/ShortcutRecorderSheet.h"
#include "support/BlockableFolder.h"
#include "support/Named.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vantorel;
using namespace vantorel::test;

namespace {

// Short names for the key-grab layer's modifier bits, combined with | in the expected bindings.
constexpr quint32 ctrl = KeyGrabber::controlKey, alt = KeyGrabber::optionKey, shift = KeyGrabber::shiftKey,
                  super = KeyGrabber::commandKey;

// Builds a press carrying a native scan code with native modifiers set to 0. The text is empty
// unless given, so the label has to come from the layout.
QKeyEvent press(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString& text = {})
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
}

class ShortcutRecorderTest : public SettingsWindowFixture {
protected:
    // Opens the window on its default general tab if needed; the cast assumes the open pane is the
    // GeneralPane.
    GlobalShortcutPreferences& section()
    {
        if (!view) open();
        return *qobject_cast<GeneralPane*>(view->pane())->shortcuts();
    }
    GlobalShortcuts& shortcuts() { return *app->model.shortcuts(); }

    // A real press as the window system delivers it to the focused recorder.
    static void send(QWidget* target, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode)
    {
        // The scan code is the X key code that the fake layout maps through keyboard.codes and
        // keyboard.typed.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, QString());
        QApplication::sendEvent(target, &event);
    }

    QJsonObject stored() const
    {
        // The raw JSON saved for global shortcuts, or an empty object when nothing is stored.
        const auto data = defaults.data(SettingsKeys::globalShortcuts);
        return data ? QJsonDocument::fromJson(*data).object() : QJsonObject();
    }
};

TEST_F(ShortcutRecorderTest, APressBecomesTheBindingThatTheKeyGrabLayerUses)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        // nullopt means the press yields no binding at all.
        std::optional<ShortcutBinding> binding;
    } cases[] = {
        { "plain letter", Qt::Key_P, {}, xP, ShortcutBinding { keyP, 0, "P" } },
        { "control", Qt::Key_P, Qt::ControlModifier, xP, ShortcutBinding { keyP, ctrl, "Ctrl+P" } },
        { "alt", Qt::Key_P, Qt::AltModifier, xP, ShortcutBinding { keyP, alt, "Alt+P" } },
        { "shift", Qt::Key_P, Qt::ShiftModifier, xP, ShortcutBinding { keyP, shift, "Shift+P" } },
        { "super", Qt::Key_P, Qt::MetaModifier, xP, ShortcutBinding { keyP, super, "Super+P" } },
        { "all four in their order", Qt::Key_K,
            Qt::MetaModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier, xK,
            ShortcutBinding { keyK, ctrl | alt | shift | super, "Ctrl+Alt+Shift+Super+K" } },
        { "space has its name", Qt::Key_Space, Qt::ShiftModifier | Qt::MetaModifier, xSpace,
            ShortcutBinding { 49, shift | super, "Shift+Super+Space" } },
        { "escape with super", Qt::Key_Escape, Qt::MetaModifier, xEscape, ShortcutBinding { 53, super, "Super+⎋" } },
        { "escape alone is left to the window", Qt::Key_Escape, {}, xEscape, std::nullopt },
        { "escape with shift is still plain", Qt::Key_Escape, Qt::ShiftModifier, xEscape, std::nullopt },
        { "a modifier on its own", Qt::Key_Control, Qt::ControlModifier, 37, std::nullopt },
        { "a key without a stored code", Qt::Key_VolumeUp, Qt::ControlModifier, 123, std::nullopt },
    };
    // The rejected cases are Escape with no modifier or with Shift only, a lone modifier, and a
    // scan code (123) missing from keyboard.codes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event = press(c.key, c.modifiers, c.scanCode);
        EXPECT_EQ(ShortcutRecorder::bindingFor(event, keyboard), c.binding);
    }
}

TEST_F(ShortcutRecorderTest, TheKeyIsNamedFromTheLayoutNotFromTheHeldModifiers)
{
    // On a French layout the key at the position of Q types "a"; Shift+1 types "!" but the key is "1".
    keyboard.typed[xQ] = QStringLiteral("a");
    // Scan code 10 is added with stored code 0x12 and types "&". The press reports Key_Exclam with
    // text "!", yet the label must say "&".
    keyboard.codes[10] = 0x12;
    keyboard.typed[10] = QStringLiteral("&");
    // The event's text is a control character; the label instead takes "a", which the layout types
    // at that position.
    EXPECT_EQ(ShortcutRecorder::bindingFor(press(Qt::Key_A, Qt::ControlModifier, xQ, "\x01"), keyboard)->label, "Ctrl+A");
    EXPECT_EQ(ShortcutRecorder::bindingFor(press(Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, 10, "!"), keyboard)
                  ->label,
        "Ctrl+Shift+&");
    // Where the layout types nothing: the toolkit's name, else the code.
    keyboard.codes[67] = 0x7A;
    // Scan code 67 has a stored code but no typed text, so the label falls back to Qt's key name,
    // "F1".
    EXPECT_EQ(ShortcutRecorder::bindingFor(press(Qt::Key_F1, Qt::ControlModifier, 67), keyboard)->label, "Ctrl+F1");
    keyboard.codes[200] = 0x66;
    // With no typed text and no Qt key name, the label shows the stored code in decimal: 0x66
    // gives "Key 102".
    EXPECT_EQ(ShortcutRecorder::bindingFor(press(Qt::Key_unknown, Qt::ControlModifier, 200), keyboard)->label,
        "Ctrl+Key 102");
}

TEST_F(ShortcutRecorderTest, RecordingAssignsClosesTheSheetAndShowsTheNewCombination)
{
    auto& s = section();
    EXPECT_EQ(named<QPushButton>(&s, "togglePauseRecord")->text(), GlobalShortcutPreferences::recordTitle);
    EXPECT_TRUE(named<QToolButton>(&s, "togglePauseClear")->isHidden());

    named<QPushButton>(&s, "togglePauseRecord")->click();
    // QPointer turns null if the sheet is deleted, so the later checks pass whether it was hidden
    // or destroyed.
    QPointer<ShortcutRecorderSheet> sheet = s.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->action(), ShortcutAction::togglePause);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    send(sheet->recorder(), Qt::Key_P, Qt::ControlModifier | Qt::MetaModifier, xP);
    QApplication::processEvents();

    EXPECT_FALSE(sheet && sheet->isVisible());
    EXPECT_FALSE(s.sheet());
    EXPECT_EQ(named<QPushButton>(&s, "togglePauseRecord")->text(), "Ctrl+Super+P");
    EXPECT_FALSE(named<QToolButton>(&s, "togglePauseClear")->isHidden());
    // The registration is looked up by id 3 and carries the stored key code and the key-grab
    // modifier mask, not Qt's values.
    ASSERT_TRUE(grabber.forId(3));
    EXPECT_EQ(grabber.forId(3)->keyCode, keyP);
    EXPECT_EQ(grabber.forId(3)->modifiers, ctrl | super);
    EXPECT_EQ(stored().value("togglePause").toObject().value("label").toString(), "Ctrl+Super+P");

    // Clear takes it away again.
    EXPECT_EQ(named<QToolButton>(&s, "togglePauseClear")->accessibleName(), "Clear Pause 1 hour / resume shortcut");
    named<QToolButton>(&s, "togglePauseClear")->click();
    EXPECT_EQ(named<QPushButton>(&s, "togglePauseRecord")->text(), GlobalShortcutPreferences::recordTitle);
    EXPECT_TRUE(named<QToolButton>(&s, "togglePauseClear")->isHidden());
    EXPECT_FALSE(grabber.forId(3));
    // After Clear, no entry remains in the saved JSON.
    EXPECT_EQ(stored(), QJsonObject());
}

// A combination the settings folder cannot take is not bound: the sheet stays open and says why;
// a cleared shortcut that cannot be saved stays bound, and the pane says why.
TEST_F(ShortcutRecorderTest, AShortcutThatCannotBeSavedIsNotTakenAndTheSheetSaysWhy)
{
    // The harness is rebuilt over a store inside a folder that can be blocked, so the model's
    // writes can be made to fail on demand.
    BlockableFolder folder(dir.filePath(QStringLiteral("settings")));
    UserDefaults store(folder.filePath(QStringLiteral("settings.json")));
    app = std::make_unique<ModelHarness>(root, store, wall, desktopServices(), &login, keyGrabber);
    QCoro::waitFor(app->model.refresh());
    auto& s = section();
    // An ASSERT inside the lambda only returns from the lambda. The reason must carry the file
    // system's own error text.
    const auto expectReason = [](const QLabel* line) {
        ASSERT_FALSE(line->isHidden());
        EXPECT_TRUE(line->text().startsWith(QStringLiteral("The shortcut couldn\u2019t be saved: "))) << line->text().toStdString();
        EXPECT_TRUE(line->text().contains(QStringLiteral("Not a directory"))) << line->text().toStdString();
    };
    // Blocking before recording makes the first save fail.
    ASSERT_TRUE(folder.block());

    named<QPushButton>(&s, "togglePauseRecord")->click();
    QPointer<ShortcutRecorderSheet> sheet = s.sheet();
    ASSERT_TRUE(sheet);
    send(sheet->recorder(), Qt::Key_P, Qt::ControlModifier | Qt::MetaModifier, xP);
    QApplication::processEvents();
    // A failed save leaves the sheet open, grabs nothing and leaves the row's button text
    // unchanged.
    ASSERT_TRUE(sheet && sheet->isVisible());
    expectReason(sheet->findChild<QLabel*>(QStringLiteral("sheetError")));
    EXPECT_FALSE(grabber.forId(3));
    EXPECT_EQ(named<QPushButton>(&s, "togglePauseRecord")->text(), GlobalShortcutPreferences::recordTitle);
    sheet->cancelButton()->click();
    QApplication::processEvents();

    // The folder is unblocked to assign Ctrl+K for real, then blocked again so that only the Clear
    // fails.
    ASSERT_TRUE(folder.unblock());
    ASSERT_TRUE(shortcuts().assign(ShortcutBinding { keyK, ctrl, "Ctrl+K" }, ShortcutAction::togglePause, true));
    ASSERT_TRUE(folder.block());
    named<QToolButton>(&s, "togglePauseClear")->click();
    QApplication::processEvents();
    // The failed Clear leaves the grab and the label in place, and the error appears under the
    // rows.
    EXPECT_TRUE(grabber.forId(3));
    EXPECT_EQ(named<QPushButton>(&s, "togglePauseRecord")->text(), "Ctrl+K");
    expectReason(find<QLabel>(QStringLiteral("shortcutError")));
    // The view and the harness are destroyed here, while the local store they write to still
    // exists.
    view.reset();
    app.reset();
}

TEST_F(ShortcutRecorderTest, ARefusedPressKeepsTheSheetOpenWithTheReason)
{
    auto& s = section();
    // Ctrl+K is given to another action first, so recording it for newReminder clashes.
    ASSERT_TRUE(shortcuts().assign(ShortcutBinding { keyK, ctrl, "Ctrl+K" }, ShortcutAction::openDashboard, true));
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        QString reason;
    } cases[] = {
        { "a plain letter", Qt::Key_P, {}, xP, GlobalShortcuts::invalidMessage },
        { "shift only", Qt::Key_P, Qt::ShiftModifier, xP, GlobalShortcuts::invalidMessage },
        { "another command's combination", Qt::Key_K, Qt::ControlModifier, xK, GlobalShortcuts::clashMessage },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // record opens the sheet directly, without a button click.
        s.record(ShortcutAction::newReminder);
        QPointer<ShortcutRecorderSheet> sheet = s.sheet();
        ASSERT_TRUE(sheet);
        send(sheet->recorder(), c.key, c.modifiers, c.scanCode);
        QApplication::processEvents();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->errorLabel()->text(), c.reason);
        EXPECT_FALSE(sheet->errorLabel()->isHidden());
        // Still recording: our combinations stay let go.
        EXPECT_TRUE(grabber.registrations.isEmpty());
        sheet->cancelButton()->click();
        QApplication::processEvents();
        EXPECT_FALSE(sheet && sheet->isVisible());
        // Cancel keeps the reason under the rows.
        EXPECT_EQ(s.errorLabel()->text(), c.reason);
        // Cancelling gives the registrations back, so the grab under id 1 exists again.
        EXPECT_TRUE(grabber.forId(1));
    }
    // No refused press may leave a binding behind.
    EXPECT_FALSE(shortcuts().bindings().contains("newReminder"));
}

TEST_F(ShortcutRecorderTest, EscapeAloneCancelsWhileSuperEscapeIsRecorded)
{
    auto& s = section();
    s.record(ShortcutAction::openDashboard);
    QPointer<ShortcutRecorderSheet> sheet = s.sheet();
    ASSERT_TRUE(sheet);
    // A plain Escape click closes the sheet and binds nothing.
    QTest::keyClick(sheet->recorder(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(sheet && sheet->isVisible());
    EXPECT_TRUE(shortcuts().bindings().isEmpty());

    s.record(ShortcutAction::openDashboard);
    sheet = s.sheet();
    // Escape with Control is recorded, and its label uses the ⎋ symbol.
    send(sheet->recorder(), Qt::Key_Escape, Qt::ControlModifier, xEscape);
    QApplication::processEvents();
    EXPECT_EQ(shortcuts().bindings().value("openDashboard").label, "Ctrl+⎋");
}

TEST_F(ShortcutRecorderTest, OurOwnCombinationsReachTheRecorderInsteadOfActing)
{
    auto& s = section();
    // A global combination of ours is let go while recording, so the press is not swallowed by it.
    ASSERT_TRUE(shortcuts().assign(ShortcutBinding { keyN, ctrl | super, "Ctrl+Super+N" }, ShortcutAction::newReminder, true));
    int actions = 0;
    // Counts actions fired through global shortcuts; none may fire while recording.
    shortcuts().onAction = [&](ShortcutAction) { ++actions; };
    // An application shortcut on the same keys as a recording, in another window of ours.
    QWidget mainWindow;
    // An application-wide Ctrl+N command in a separate window, which would otherwise take the
    // press before the recorder.
    auto* menuCommand = new QAction(&mainWindow);
    menuCommand->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    menuCommand->setShortcutContext(Qt::ApplicationShortcut);
    mainWindow.addAction(menuCommand);
    mainWindow.show();
    QSignalSpy triggered(menuCommand, &QAction::triggered);

    s.record(ShortcutAction::openDashboard);
    ShortcutRecorderSheet* sheet = s.sheet();
    ASSERT_NE(sheet, nullptr);
    // While the sheet is open, the registration under id 2 is let go.
    EXPECT_FALSE(grabber.forId(2));
    // A press the window system would report to our grab is not there for it now.
    grabber.press(GlobalShortcuts::signature, 2);
    QApplication::processEvents();
    EXPECT_EQ(actions, 0);

    // The recorder has to have focus in an active window, so the click below is routed like a real
    // press.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheet->recorder()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), sheet->recorder());
    QTest::keyClick(sheet->recorder(), Qt::Key_N, Qt::ControlModifier);
    // The recorder gets Ctrl+N, and the application command does not trigger.
    EXPECT_EQ(triggered.count(), 0);
    sheet->cancelButton()->click();
    QApplication::processEvents();
    // Cancelling registers id 2 again, with its stored key code.
    ASSERT_TRUE(grabber.forId(2));
    EXPECT_EQ(grabber.forId(2)->keyCode, keyN);

    // Without a recorder the same press runs the command.
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    QTest::keyClick(&mainWindow, Qt::Key_N, Qt::ControlModifier);
    // With the sheet gone, the same press in the main window triggers the command once.
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace
