// Pictures of the settings window, each pane at its ideal size and General at the smallest, and
// of the shortcut recorder, light and dark, written into the build folder
// (tests/settings/screenshots) for people to look at.
#include "SettingsWindowFixture.h"
#include "settings/GeneralPane.h"
#include "settings/GlobalShortcutPreferences.h"
#include "settings/ShortcutRecorderSheet.h"
#include "support/KitStyleInstalled.h"

#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

using WindowPictures = SettingsWindowFixture;

TEST_F(WindowPictures, EachPane)
{
    auto& v = open();
    for (const auto& pane : PreferencesView::panes()) {
        v.setSelection(pane.tag);
        shoot(QStringLiteral("settings-") + pane.tag);
    }
    v.setSelection(QStringLiteral("general"));
    shoot(QStringLiteral("settings-general-minimum"), PreferencesView::minimumContentSize);
}

TEST_F(WindowPictures, TheRecorderRecording)
{
    open();
    auto& shortcuts = *qobject_cast<GeneralPane*>(view->pane())->shortcuts();
    shortcuts.record(ShortcutAction::togglePause);
    ShortcutRecorderSheet* sheet = shortcuts.sheet();
    ASSERT_NE(sheet, nullptr);
    app->model.shortcuts()->assign(ShortcutBinding { keyP, 0, "P" }, ShortcutAction::togglePause, true);
    QApplication::processEvents();
    SettingsFixture::shoot(sheet, QStringLiteral("settings-recorder"), QSize(450, sheet->sizeHint().height()));
}

} // namespace
} // namespace vantorel::test
