#pragma once

#include "app/GlobalShortcuts.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vantorel {

class KeyboardLayout;
class ShortcutRecorder;

// The sheet that records one action's shortcut. While it is open the application's own global
// combinations are let go, so that pressing one of them reaches the recorder; they are taken
// again when it closes. A recorded combination is assigned at once: the sheet closes when that
// succeeds and stays open with the reason when it is refused.
class ShortcutRecorderSheet : public QDialog {
    Q_OBJECT
public:
    static inline const QString prompt = QStringLiteral("Press a shortcut with Super or Control.");

    ShortcutRecorderSheet(
        GlobalShortcuts& shortcuts, ShortcutAction action, QWidget* parent, const KeyboardLayout& layout);
    ~ShortcutRecorderSheet() override;

    ShortcutAction action() const { return m_action; }
    ShortcutRecorder* recorder() const { return m_recorder; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* cancelButton() const { return m_cancel; }

    // What the recorder hands over: assigns it and closes on success.
    void received(const ShortcutBinding& binding);

protected:
    void done(int result) override;

private:
    void showError();

    GlobalShortcuts& m_shortcuts;
    ShortcutAction m_action;
    ShortcutRecorder* m_recorder;
    QLabel* m_error;
    QPushButton* m_cancel;
};

} // namespace vantorel
