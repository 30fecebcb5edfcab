/*
 * Edits a list of alert lead times in minutes: one row for each time in the normalized list, each
 * with a remove button, plus an add row with a minutes field. m_times keeps the list as given, and
 * every read normalizes it with AlertRules::normalized, so the rows, add and remove all work on
 * the cleaned form. Each user edit goes through change(), which rebuilds the rows and emits
 * timesChanged; setTimes() takes outside changes without emitting. forLeadMinutes() ties an editor
 * to an AlertRuleStore in both directions.
 */
#include "dashboard/AlertTimesEditor.h"

#include "engine/AlertRules.h"
#include "engine/Text.h"
#include "sources/AlertRuleStore.h"
#include "ui/NativeActionRow.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel {

AlertTimesEditor::AlertTimesEditor(const QList<qint64>& times, qint64 minutes, QWidget* parent)
    : QWidget(parent)
    , m_times(times)
    , m_rows(new QVBoxLayout)
    , m_field(new QLineEdit(this))
    , m_add(new QPushButton(tr("Add alert"), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    column->addLayout(m_rows);

    auto* addRow = new NativeActionRow(this);
    addRow->setObjectName(QStringLiteral("addRow"));
    addRow->addItem(new QLabel(tr("Minutes before"), addRow));
    m_field->setObjectName(QStringLiteral("minutes"));
    m_field->setAccessibleName(tr("Minutes before"));
    m_field->setFixedWidth(64);
    m_field->setText(QLocale().toString(minutes));
    addRow->addItem(m_field);
    m_add->setObjectName(QStringLiteral("add"));
    addRow->addItem(m_add);
    column->addWidget(addRow);

    connect(m_field, &QLineEdit::textChanged, this, &AlertTimesEditor::updateAdd);
    connect(m_add, &QPushButton::clicked, this, &AlertTimesEditor::add);
    rebuild();
}

AlertTimesEditor* AlertTimesEditor::forLeadMinutes(AlertRuleStore* rules, QWidget* parent)
{
    // 5 is only the value first offered in the minutes field, not a stored time.
    auto* editor = new AlertTimesEditor(rules->value().leadMinutes, 5, parent);
    // An edit writes the store. The store's valueChanged then calls setTimes with the same list,
    // which returns early, so the round trip ends there.
    connect(editor, &AlertTimesEditor::timesChanged, rules, [rules](const QList<qint64>& times) {
        AlertRules value = rules->value();
        value.leadMinutes = times;
        rules->setValue(value);
    });
    connect(rules, &AlertRuleStore::valueChanged, editor,
        [editor, rules] { editor->setTimes(rules->value().leadMinutes); });
    return editor;
}

QString AlertTimesEditor::label(qint64 minutes)
{
    // 0 gets its own wording. Other values are counted in singular or plural and then followed by
    // " before".
    return minutes == 0 ? tr("At start time") : Text::counted(minutes, u"minute", u"minutes") + tr(" before");
}

void AlertTimesEditor::setTimes(const QList<qint64>& times)
{
    if (times == m_times) return; // keeps the rows, and the focus inside them
    m_times = times;
    rebuild();
}

std::optional<qint64> AlertTimesEditor::minutes() const
{
    bool ok = false;
    // Parsed in the user's locale after trimming surrounding spaces; text that is not a whole
    // number gives nullopt.
    const qint64 value = QLocale().toLongLong(m_field->text().trimmed(), &ok);
    if (!ok) return std::nullopt;
    return value;
}

bool AlertTimesEditor::canAdd() const
{
    // Counted on the list as shown: a stored list with repeats or out-of-range entries (written
    // elsewhere) must not block a time that the rows say is missing.
    const QList<qint64> shown = AlertRules::normalized(m_times);
    const auto value = minutes();
    // A value can be added only if it parses, lies between 0 and latestMinutes, is not already
    // shown, and fewer than maximumTimes times are shown.
    return value && *value >= 0 && *value <= latestMinutes && !shown.contains(*value)
        && shown.size() < maximumTimes;
}

void AlertTimesEditor::add()
{
    if (!canAdd()) return;
    QList<qint64> times = m_times;
    // The value is appended to the raw list and the result is normalized, so the final order comes
    // from AlertRules, not from where the value was added.
    times.append(*minutes());
    change(AlertRules::normalized(times));
}

void AlertTimesEditor::remove(qint64 value)
{
    // From the cleaned list, so that removing one of two equal entries, or a row beside entries
    // that are not shown, can never leave the list without a time.
    QList<qint64> times = AlertRules::normalized(m_times);
    // Does nothing when only one time is shown or the value is not in the cleaned list, so the
    // last time can never be removed.
    if (times.size() < 2 || !times.removeOne(value)) return;
    change(times);
}

void AlertTimesEditor::change(const QList<qint64>& times)
{
    m_times = times;
    rebuild();
    // Emitted after m_times and the rows are updated, so a listener that calls setTimes back finds
    // an equal list.
    emit timesChanged(m_times);
}

void AlertTimesEditor::rebuild()
{
    // The pressed remove button may be among the old rows: they go once its click has returned.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            // hide() takes the row off screen at once, while its deletion waits.
            row->deleteLater();
        }
        delete item;
    }

    const QList<qint64> shown = AlertRules::normalized(m_times);
    for (const qint64 value : shown) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("timeRow"));
        row->setProperty("minutes", value);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* text = new QLabel(label(value), row);
        text->setObjectName(QStringLiteral("time"));
        line->addWidget(text);
        line->addStretch(1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("remove"));
        remove->setText(tr("Remove"));
        remove->setToolTip(tr("Remove"));
        remove->setAccessibleName(tr("Remove %1 minute alert").arg(value));
        remove->setToolButtonStyle(Qt::ToolButtonIconOnly);
        remove->setAutoRaise(true);
        Symbol::attach(remove, QStringLiteral("minus.circle"));
        // When only one time is shown, its remove button is disabled, matching the refusal in
        // remove().
        remove->setEnabled(shown.size() >= 2);
        line->addWidget(remove);
        // value is captured by copy, so each button removes the time its own row showed, whatever
        // m_times holds by then.
        connect(remove, &QToolButton::clicked, this, [this, value] { this->remove(value); });
        m_rows->addWidget(row);
    }
    // The shown list may have changed, so whether Add is allowed is worked out again.
    updateAdd();
}

void AlertTimesEditor::updateAdd()
{
    m_add->setEnabled(canAdd());
}

} // namespace vantorel
