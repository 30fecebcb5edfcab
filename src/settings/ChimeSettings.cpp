/*
 * Lays out the chimes pane and binds each break-reminder control to one UserDefaults key. Data
 * flows one way in each direction. User signals (clicked, activated, selectionChanged) only write
 * a key. refresh reads every key back into the controls with their signals blocked, recomputes
 * which controls are enabled and redraws the note. refresh runs once at construction and again
 * whenever UserDefaults reports a change to one of this pane's keys.
 */
#include "settings/ChimeSettings.h"
#include "engine/Text.h"
#include "engine/WorkHours.h"

#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/ChimeSchedulesView.h"
#include "ui/KitLook.h"
#include "ui/NativeActionRow.h"
#include "ui/NativeSectionStyle.h"
#include "ui/NativeWeekdayPicker.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

// Plain text, so characters that look like markup show literally; wrapping is on here and is
// turned off by callers that need a single line.
QLabel* plainLabel(const QString& text, KitLook::TextStyle style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    KitLook::setFont(label, style);
    return label;
}

// A label and its picker on one line; disabling the line greys both.
QWidget* labelled(const QString& text, QComboBox* picker)
{
    // Adding the label and picker to this line's layout makes the line their parent, which is how
    // refresh greys the interval picker and its label together through m_interval->parentWidget().
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = plainLabel(text, KitLook::TextStyle::body);
    label->setWordWrap(false);
    label->setBuddy(picker);
    layout->addWidget(label);
    layout->addWidget(picker);
    layout->addStretch();
    picker->setAccessibleName(text);
    return line;
}

QComboBox* hourPicker(const QString& name)
{
    // Adds one item per hour, 0 to 23, zero-padded, each carrying its hour as a qlonglong: hour 7
    // shows as "07:00" with data 7, the same form the activated handlers store for workStart and
    // workEnd.
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    for (int hour = 0; hour < 24; ++hour)
        picker->addItem(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), qlonglong(hour));
    return picker;
}

// Shows the choice holding `value`, or none when no choice does.
void showChoice(QComboBox* picker, qint64 value)
{
    const QSignalBlocker block(picker);
    // findData gives -1 for a value no item holds, and index -1 leaves the picker blank; blocking
    // keeps this programmatic change from emitting currentIndexChanged.
    picker->setCurrentIndex(picker->findData(qlonglong(value)));
}

bool isOurs(const QString& key)
{
    for (const QLatin1StringView ours : { SettingsKeys::breaksEnabled, SettingsKeys::breakMinutes,
             SettingsKeys::workHoursEnabled, SettingsKeys::workStart, SettingsKeys::workEnd, SettingsKeys::workdays })
        if (key == ours) return true;
    return false;
}

} // namespace

// `defaults` is dereferenced at once, so it must not be null; the pane keeps only a reference to
// it.
ChimeSettings::ChimeSettings(ChimeStore& store, ChimeNotificationService& notifications, UserDefaults* defaults,
    const Clock& clock, SystemHandoff& handoff, QWidget* parent)
    : QWidget(parent)
    , m_defaults(*defaults)
    , m_schedules(new ChimeSchedulesView(store, notifications, clock, handoff))
    , m_breaks(new QCheckBox(ShortcutHint::actionText(tr("Enable recurring break reminders"))))
    , m_interval(new QComboBox)
    , m_workHours(new QCheckBox(ShortcutHint::actionText(tr("Only during my work hours"))))
    , m_hoursRow(new NativeActionRow)
    , m_from(hourPicker(QStringLiteral("workStart")))
    , m_until(hourPicker(QStringLiteral("workEnd")))
    , m_days(new NativeWeekdayPicker)
    , m_note(new QWidget)
    , m_noteIcon(new QLabel)
    , m_noteText(plainLabel({}, KitLook::TextStyle::caption))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(NativeSectionStyle::spacing);

    column->addWidget(m_schedules);

    auto* breaks = new NativeSection(tr("Quick break reminder"));
    m_breaks->setObjectName(QStringLiteral("breaksEnabled"));
    breaks->addWidget(m_breaks);
    m_interval->setObjectName(QStringLiteral("breakMinutes"));
    for (const int minutes : intervals) m_interval->addItem(Text::counted(minutes, u"minute", u"minutes"), qlonglong(minutes));
    breaks->addWidget(labelled(tr("Remind me every"), m_interval));
    m_workHours->setObjectName(QStringLiteral("workHoursEnabled"));
    breaks->addWidget(m_workHours);
    m_hoursRow->setObjectName(QStringLiteral("workHoursRow"));
    m_hoursRow->addItem(labelled(tr("From"), m_from));
    m_hoursRow->addItem(labelled(tr("Until"), m_until));
    breaks->addWidget(m_hoursRow);
    breaks->addWidget(m_days);

    auto* noteLine = new QHBoxLayout(m_note);
    noteLine->setContentsMargins(0, 0, 0, 0);
    noteLine->setSpacing(6);
    noteLine->addWidget(m_noteIcon, 0, Qt::AlignTop);
    noteLine->addWidget(m_noteText, 1);
    m_noteText->setObjectName(QStringLiteral("note"));
    m_noteIcon->setObjectName(QStringLiteral("noteWarningIcon"));
    KitLook::makeSecondary(m_noteText);
    KitLook::makeSecondary(m_noteIcon);
    breaks->addWidget(m_note);
    auto* caption = plainLabel(
        tr("Work hours apply to break reminders. Meetings and your own reminders use their scheduled times."),
        KitLook::TextStyle::body);
    KitLook::makeSecondary(caption);
    breaks->addWidget(caption);
    column->addWidget(breaks);
    column->addStretch();

    refresh();
    // Only the user's actions write; `refresh` sets the controls with their signals blocked.
    connect(m_breaks, &QCheckBox::clicked, this,
        [this](bool on) { m_defaults.set(UserSettings::breaksEnabled, on); });
    // Stores the chosen item's minute count from its data, not the index, so the stored value does
    // not depend on the order of the intervals.
    connect(m_interval, &QComboBox::activated, this, [this](int index) {
        m_defaults.set(UserSettings::breakMinutes, m_interval->itemData(index).toLongLong());
    });
    connect(m_workHours, &QCheckBox::clicked, this,
        [this](bool on) { m_defaults.set(UserSettings::workHoursEnabled, on); });
    connect(m_from, &QComboBox::activated, this,
        [this](int index) { m_defaults.set(UserSettings::workStart, m_from->itemData(index).toLongLong()); });
    connect(m_until, &QComboBox::activated, this,
        [this](int index) { m_defaults.set(UserSettings::workEnd, m_until->itemData(index).toLongLong()); });
    // refresh blocks the picker's signals while setting its selection, so only a selection the
    // user makes reaches writeDays.
    connect(m_days, &NativeWeekdayPicker::selectionChanged, this, &ChimeSettings::writeDays);
    // Changes from elsewhere show at once.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        // The handlers above only write; enabled states and the note are recomputed here, through
        // refresh.
        if (isOurs(key)) refresh();
    });
}

QSet<int> ChimeSettings::storedWorkdays(const UserDefaults& defaults)
{
    QSet<int> days;
    for (const qint64 day : WorkHours::storedWeekdays(defaults.stored(UserSettings::workdays))) {
        // A number no weekday toggle can hold is left out of the view; the stored list keeps it
        // until the user changes the days.
        if (day >= std::numeric_limits<int>::min() && day <= std::numeric_limits<int>::max()) days.insert(int(day));
    }
    return days;
}

void ChimeSettings::refresh()
{
    const bool breaks = m_defaults.value(UserSettings::breaksEnabled);
    const bool workHours
        = m_defaults.value(UserSettings::workHoursEnabled);
    {
        // setChecked and setSelection may emit change signals; the blockers end at the closing
        // brace, before the pickers are set and the enabled states computed.
        const QSignalBlocker a(m_breaks), b(m_workHours), c(m_days);
        m_breaks->setChecked(breaks);
        m_workHours->setChecked(workHours);
        m_days->setSelection(storedWorkdays(m_defaults));
    }
    showChoice(m_interval, m_defaults.value(UserSettings::breakMinutes));
    showChoice(m_from, m_defaults.value(UserSettings::workStart));
    showChoice(m_until, m_defaults.value(UserSettings::workEnd));

    // The interval line needs only breaks on; the hour row and days need both switches on. With
    // breaks off the work-hours switch is disabled too, even while it stays checked.
    m_interval->parentWidget()->setEnabled(breaks);
    m_workHours->setEnabled(breaks);
    m_hoursRow->setEnabled(breaks && workHours);
    m_days->setEnabled(breaks && workHours);
    updateNote();
}

void ChimeSettings::updateNote()
{
    const bool on = m_breaks->isChecked() && m_workHours->isChecked();
    const qint64 start = m_defaults.value(UserSettings::workStart);
    const qint64 end = m_defaults.value(UserSettings::workEnd);
    // With both switches on: no day chosen, or start 9 and end 9, gives the warning; start 22 and
    // end 6 gives the overnight note; start 9 and end 17 gives no note. With either switch off
    // there is never a note.
    const bool warning = on && (m_days->selection().isEmpty() || start == end);
    if (warning)
        m_noteText->setText(tr("Choose at least one day and different start and end times."));
    else if (on && end < start)
        m_noteText->setText(tr("Ends the following day."));
    else
        m_noteText->clear();
    Symbol::attach(m_noteIcon, warning ? QStringLiteral("exclamationmark.triangle") : QString(),
        QFontMetrics(m_noteText->font()).height());
    m_noteIcon->setVisible(warning);
    // The whole note line hides when there is no text, so the overnight note shows without the
    // icon and no note leaves no gap.
    m_note->setVisible(!m_noteText->text().isEmpty());
}

void ChimeSettings::writeDays(const QSet<int>& days)
{
    // The order carries no meaning; sorted, the file reads well.
    QList<int> sorted(days.begin(), days.end());
    // Sorting makes the stored list independent of QSet's iteration order, e.g. {5, 1, 3} is
    // written as [1, 3, 5]. An empty set writes an empty list, which readers take as no day,
    // unlike a missing key.
    std::sort(sorted.begin(), sorted.end());
    QVariantList list;
    for (const int day : sorted) list.append(qlonglong(day));
    m_defaults.set(UserSettings::workdays, list);
}

QString ChimeSettings::note() const
{
    // isHidden reflects the explicit hide from updateNote, so the answer is right even before the
    // pane is on screen, when isVisible would be false.
    return m_note->isHidden() ? QString() : m_noteText->text();
}

} // namespace vantorel
