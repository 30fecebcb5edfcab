/*
 * Builds the window-modal sheet around a ShortcutRecorder and ties what it records to
 * GlobalShortcuts. The constructor suspends the global shortcuts. Closing through done, and the
 * destructor, resume them. Each recorded binding goes through received, which resumes before
 * assigning and suspends again when the assignment is refused. The error label follows
 * GlobalShortcuts' errorChanged signal.
 */
#include "settings/ShortcutRecorderSheet.h"

#include "settings/SettingsForm.h"
#include "settings/ShortcutRecorder.h"
#include "ui/KitLook.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

ShortcutRecorderSheet::ShortcutRecorderSheet(
    GlobalShortcuts& shortcuts, ShortcutAction action, QWidget* parent, const KeyboardLayout& layout)
    : QDialog(parent)
    , m_shortcuts(shortcuts)
    , m_action(action)
    , m_recorder(new ShortcutRecorder(layout, this))
    , m_error(SettingsForm::errorLine(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("shortcutRecorderSheet"));
    setWindowTitle(ShortcutActions::title(action));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(450);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);
    auto* title = new QLabel(ShortcutActions::title(action), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    KitLook::setFont(title, KitLook::TextStyle::title2, QFont::Bold);
    column->addWidget(title);
    auto* promptLabel = new QLabel(prompt, this);
    promptLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(promptLabel);
    column->addWidget(m_recorder);
    m_error->setObjectName(QStringLiteral("sheetError"));
    m_error->setAlignment(Qt::AlignCenter);
    column->addWidget(m_error);
    // Escape reaches the dialog, which cancels.
    m_cancel->setAutoDefault(false);
    column->addWidget(m_cancel, 0, Qt::AlignCenter);

    // The recorder calls this for each binding it makes. The lambda captures this, and the
    // recorder is a child of the sheet, so it goes when the sheet goes.
    m_recorder->receive = [this](const ShortcutBinding& binding) { received(binding); };
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_shortcuts, &GlobalShortcuts::errorChanged, this, &ShortcutRecorderSheet::showError);
    // Shows an error already held before any errorChanged arrives, and hides the label when there
    // is none.
    showError();
    // Suspended last, once the layout and connections are in place. Both done and the destructor
    // call resume.
    m_shortcuts.suspend();
}

ShortcutRecorderSheet::~ShortcutRecorderSheet()
{
    m_shortcuts.resume();
}

void ShortcutRecorderSheet::received(const ShortcutBinding& binding)
{
    // The system is asked about the new combination with ours in force again, as it will be.
    m_shortcuts.resume();
    // On success, accept runs done, which calls resume a second time before the dialog closes.
    if (m_shortcuts.assign(binding, m_action, true)) {
        accept();
        return;
    }
    // When the assignment is refused, the shortcuts are let go again so the next attempt still
    // reaches the recorder while the sheet stays open.
    m_shortcuts.suspend();
}

void ShortcutRecorderSheet::done(int result)
{
    // Accept, reject, Cancel and Escape all pass here, so the shortcuts are taken back when the
    // sheet closes rather than only when it is destroyed.
    m_shortcuts.resume();
    QDialog::done(result);
}

void ShortcutRecorderSheet::showError()
{
    const auto& error = m_shortcuts.error();
    // value_or clears the text when there is no error.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

} // namespace vantorel
