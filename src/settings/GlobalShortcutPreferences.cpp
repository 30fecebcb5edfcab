/*
 * Shows one grid row per action in `ShortcutActions::all`: title in column 0, a record button in
 * column 2 and a clear button in column 3. Recording opens a `ShortcutRecorderSheet` on the shared
 * `GlobalShortcuts`. Clearing assigns no combination directly. Neither updates the buttons itself.
 * `refresh` redraws every row and the error line from `GlobalShortcuts` whenever its bindings or
 * error signal a change, so the widgets always follow the store.
 */
#include "settings/GlobalShortcutPreferences.h"

#include "settings/SettingsForm.h"
#include "settings/ShortcutRecorderSheet.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel {

GlobalShortcutPreferences::GlobalShortcutPreferences(
    GlobalShortcuts& shortcuts, QWidget* parent, const KeyboardLayout& layout)
    : QWidget(parent)
    , m_shortcuts(shortcuts)
    , m_layout(layout)
    , m_error(SettingsForm::errorLine(this))
{
    setObjectName(QStringLiteral("globalShortcutPreferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* rows = new QGridLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    // Column 1 stays empty and takes all spare width, pushing the buttons to the trailing edge.
    rows->setColumnStretch(1, 1);
    int row = 0;
    for (const ShortcutAction action : ShortcutActions::all) {
        const QString name = ShortcutActions::rawValue(action);
        auto* title = new QLabel(ShortcutActions::title(action), this);
        // Object names come from the action's raw value, e.g. its raw value followed by "Title",
        // "Record" or "Clear".
        title->setObjectName(name + QStringLiteral("Title"));
        auto* record = new QPushButton(this);
        record->setObjectName(name + QStringLiteral("Record"));
        auto* clear = new QToolButton(this);
        clear->setObjectName(name + QStringLiteral("Clear"));
        clear->setAutoRaise(true);
        clear->setToolTip(QStringLiteral("Clear"));
        clear->setAccessibleName(QStringLiteral("Clear ") + ShortcutActions::title(action) + QStringLiteral(" shortcut"));
        Symbol::attach(clear, QStringLiteral("xmark.circle"));
        rows->addWidget(title, row, 0, Qt::AlignVCenter);
        rows->addWidget(record, row, 2, Qt::AlignVCenter);
        rows->addWidget(clear, row, 3, Qt::AlignVCenter);
        connect(record, &QPushButton::clicked, this, [this, action] { this->record(action); });
        // The cleared binding reaches the buttons through `bindingsChanged`, not here.
        connect(clear, &QToolButton::clicked, this, [this, action] { m_shortcuts.assign(std::nullopt, action, true); });
        m_record.insert(action, record);
        m_clear.insert(action, clear);
        ++row;
    }
    column->addLayout(rows);
    column->addWidget(SettingsForm::caption(note, this));
    m_error->setObjectName(QStringLiteral("shortcutError"));
    column->addWidget(m_error);

    connect(&m_shortcuts, &GlobalShortcuts::bindingsChanged, this, &GlobalShortcutPreferences::refresh);
    connect(&m_shortcuts, &GlobalShortcuts::errorChanged, this, &GlobalShortcutPreferences::refresh);
    refresh();
}

void GlobalShortcutPreferences::record(ShortcutAction action)
{
    // Only one sheet at a time: the `QPointer` becomes null once the sheet deletes itself on
    // close, allowing the next one.
    if (m_sheet) return;
    m_sheet = new ShortcutRecorderSheet(m_shortcuts, action, this, m_layout);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal, without an event loop of its own.
    m_sheet->open();
}

void GlobalShortcutPreferences::refresh()
{
    for (const ShortcutAction action : ShortcutActions::all) {
        // Bindings are keyed by the action's raw value string.
        const auto binding = m_shortcuts.bindings().constFind(ShortcutActions::rawValue(action));
        const bool bound = binding != m_shortcuts.bindings().constEnd();
        // A bound action shows its combination's label and its clear button; an unbound one shows
        // `recordTitle` and hides the clear button.
        m_record.value(action)->setText(ShortcutHint::actionText(bound ? binding->label : recordTitle));
        m_clear.value(action)->setVisible(bound);
    }
    const auto& error = m_shortcuts.error();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

} // namespace vantorel
