#include "settings/WorkHoursEditor.h"

#include "engine/DateTexts.h"
#include "sources/AlertRuleStore.h"
#include "ui/KitLook.h"
#include "ui/NativeWeekdayPicker.h"

#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vantorel {

namespace {

constexpr qint64 minutesPerDay = 24 * 60;

QTimeEdit* timePicker(QWidget* parent)
{
    auto* picker = new QTimeEdit(parent);
    // Hour and minute only, in the user's time format.
    picker->setDisplayFormat(DateTexts::timeFormat(picker->locale()));
    picker->setKeyboardTracking(false);
    picker->setWrapping(true);
    return picker;
}

} // namespace

WorkHoursEditor::WorkHoursEditor(Binding hours, QWidget* parent)
    : QWidget(parent)
    , m_hours(std::move(hours))
    , m_from(timePicker(this))
    , m_until(timePicker(this))
    , m_days(new NativeWeekdayPicker(this))
    , m_caption(new QLabel(this))
{
    // The days and the caption wrap with the width: they go in a column below the form, whose
    // rows are laid out at another height than the one it reports for a width when a row that
    // spans both columns wraps (the caption took room the days were counted in).
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(tr("From"), m_from);
    form->addRow(tr("Until"), m_until);
    layout->addLayout(form);
    layout->addWidget(m_days);
    layout->addWidget(m_caption);
    // Room beyond what the rows need stays below them.
    layout->setAlignment(Qt::AlignTop);
    m_caption->setObjectName(QStringLiteral("hoursCaption"));
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);
    KitLook::setFont(m_caption, KitLook::TextStyle::caption);

    refresh();
    // Only the user's changes reach the binding: `refresh` sets the pickers with signals blocked.
    connect(m_from, &QTimeEdit::timeChanged, this, [this](QTime t) { pickTime(true, t); });
    connect(m_until, &QTimeEdit::timeChanged, this, [this](QTime t) { pickTime(false, t); });
    connect(m_days, &NativeWeekdayPicker::selectionChanged, this, &WorkHoursEditor::pickDays);
}

WorkHoursEditor* WorkHoursEditor::forRules(AlertRuleStore* rules, QWidget* parent)
{
    auto* editor = new WorkHoursEditor(
        { [rules] { return rules->value().hours; },
            [rules](const WorkHours& hours) {
                AlertRules value = rules->value();
                value.hours = hours;
                rules->setValue(value);
            } },
        parent);
    connect(rules, &AlertRuleStore::valueChanged, editor, &WorkHoursEditor::refresh);
    return editor;
}

QTime WorkHoursEditor::time(qint64 hour, std::optional<qint64> minute)
{
    // Reduced first, so that absurd stored numbers cannot overflow.
    qint64 total = (hour % 24) * 60 + minute.value_or(0) % minutesPerDay;
    total = ((total % minutesPerDay) + minutesPerDay) % minutesPerDay;
    return QTime(int(total / 60), int(total % 60));
}

void WorkHoursEditor::refresh()
{
    const WorkHours hours = m_hours.get();
    {
        const QSignalBlocker a(m_from), b(m_until), c(m_days);
        const QTime from = time(hours.startHour, hours.startMinute);
        const QTime until = time(hours.endHour, hours.endMinute);
        if (m_from->time() != from) m_from->setTime(from);
        if (m_until->time() != until) m_until->setTime(until);
        QSet<int> days;
        for (const qint64 day : hours.weekdays)
            if (day >= std::numeric_limits<int>::min() && day <= std::numeric_limits<int>::max()) days.insert(int(day));
        m_days->setSelection(days);
    }

    // The tints make the caption's colour again from its own palette whenever that changes: one
    // made here from the palette of the moment would keep the scheme it was drawn in.
    if (!hours.isValidSchedule()) {
        m_caption->setText(tr("No alerts will run with this schedule. Choose different start and end times and at least one day."));
        KitLook::makeCaution(m_caption);
    } else if (hours.endMinuteOfDay() < hours.startMinuteOfDay()) {
        m_caption->setText(tr("Ends the following day."));
        KitLook::makeSecondary(m_caption);
    } else {
        m_caption->clear();
    }
    m_caption->setVisible(!m_caption->text().isEmpty());
}

QString WorkHoursEditor::caption() const
{
    return m_caption->text();
}

void WorkHoursEditor::pickTime(bool start, QTime time)
{
    if (!time.isValid()) return;
    // Hour and minute go out together as one value: writing them one after the other would pass
    // through a time the user never chose, which may be an invalid schedule.
    WorkHours hours = m_hours.get();
    if (start) {
        if (hours.startHour == time.hour() && hours.startMinute == time.minute()) return;
        hours.startHour = time.hour();
        hours.startMinute = time.minute();
    } else {
        if (hours.endHour == time.hour() && hours.endMinute == time.minute()) return;
        hours.endHour = time.hour();
        hours.endMinute = time.minute();
    }
    m_hours.set(hours);
    refresh();
}

void WorkHoursEditor::pickDays(const QSet<int>& days)
{
    WorkHours hours = m_hours.get();
    hours.weekdays.clear();
    for (const int day : days) hours.weekdays.insert(day);
    m_hours.set(hours);
    refresh();
}

} // namespace vantorel
