#pragma once

#include "app/GlobalShortcuts.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include "settings/ShortcutRecorderSheet.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace vantorel {

class KeyboardLayout;

// The three global shortcuts: each command with its combination, a button that records a new one
// in a sheet and one that clears it, and the reason of the last refusal.
class GlobalShortcutPreferences : public QWidget {
    Q_OBJECT
public:
    static inline const QString recordTitle = QStringLiteral("Record shortcut…");
    static inline const QString note = QStringLiteral(
        "Global shortcuts work while the app is running. Include Super or Control; shortcuts used by the "
        "system or another app may be unavailable.");

    // `layout` as for `ShortcutRecorder`.
    GlobalShortcutPreferences(GlobalShortcuts& shortcuts, QWidget* parent, const KeyboardLayout& layout);

    void record(ShortcutAction action);
    // The recorder sheet while one is open (it names its action).
    ShortcutRecorderSheet* sheet() const { return m_sheet; }

    QLabel* errorLabel() const { return m_error; }

private:
    void refresh();

    GlobalShortcuts& m_shortcuts;
    const KeyboardLayout& m_layout;
    QMap<ShortcutAction, QPushButton*> m_record;
    QMap<ShortcutAction, QToolButton*> m_clear;
    QLabel* m_error;
    QPointer<ShortcutRecorderSheet> m_sheet;
};

} // namespace vantorel
