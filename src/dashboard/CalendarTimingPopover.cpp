#include "dashboard/CalendarTimingPopover.h"

#include "dashboard/AlertTimesEditor.h"
#include "sources/AlertRuleStore.h"
#include "ui/KitLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

CalendarTimingPopover::CalendarTimingPopover(
    QString id, const QString& title, AlertRuleStore* rules, QWidget* parent)
    : QDialog(parent, Qt::Popup)
    , m_id(std::move(id))
    , m_rules(rules)
    , m_column(new QVBoxLayout(this))
    , m_title(new QLabel(title, this))
    , m_switch(new QCheckBox(tr("Use calendar-specific times"), this))
    , m_done(new QPushButton(tr("Done"), this))
{
    setObjectName(QStringLiteral("calendarTiming"));
    setFixedWidth(popoverWidth);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(16);

    // The calendar's name comes from its account: shown as it is, never as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setObjectName(QStringLiteral("title"));
    KitLook::setFont(m_title, KitLook::TextStyle::headline, QFont::DemiBold);
    m_column->addWidget(m_title);

    m_switch->setObjectName(QStringLiteral("ownTimes"));
    m_column->addWidget(m_switch);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(true);
    m_done->setAutoDefault(true);
    actions->addWidget(m_done);
    m_column->addLayout(actions);

    connect(m_switch, &QCheckBox::clicked, this, &CalendarTimingPopover::setOwnTimes);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_rules, &AlertRuleStore::valueChanged, this, &CalendarTimingPopover::refresh);
    refresh();
}

void CalendarTimingPopover::refresh()
{
    const auto& own = m_rules->value().calendarLeadMinutes;
    const auto entry = own.constFind(m_id);
    const bool on = entry != own.cend();
    m_switch->setChecked(on);
    if (!on) {
        delete m_editor;
        m_editor = nullptr;
    } else if (!m_editor) {
        m_editor = new AlertTimesEditor(*entry, 5, this);
        m_editor->setObjectName(QStringLiteral("times"));
        connect(m_editor, &AlertTimesEditor::timesChanged, this, &CalendarTimingPopover::writeTimes);
        m_column->insertWidget(m_column->indexOf(m_switch) + 1, m_editor);
    } else {
        m_editor->setTimes(*entry);
        return;
    }
    adjustSize(); // the editor came or went
}

void CalendarTimingPopover::setOwnTimes(bool on)
{
    AlertRules value = m_rules->value();
    // A copy of the global times at this moment; from then on the two lists are independent.
    if (on)
        value.calendarLeadMinutes.insert(m_id, value.leadMinutes);
    else
        value.calendarLeadMinutes.remove(m_id);
    m_rules->setValue(value);
    refresh();
}

void CalendarTimingPopover::writeTimes(const QList<qint64>& times)
{
    AlertRules value = m_rules->value();
    value.calendarLeadMinutes.insert(m_id, times);
    m_rules->setValue(value);
}

} // namespace vantorel
