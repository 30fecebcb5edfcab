/*
 * Builds the calendar alert settings as a column of titled sections, each appended in order by one
 * add method, and keeps the controls in step with the rule store and the user-defaults store.
 * Edits go through write, which copies the store's current rules, changes one field through a
 * member pointer and stores the copy only when that field changed. Store changes come back through
 * refresh and refreshHours, which set controls with signals blocked or rely on user-only signals,
 * so showing a value never writes it. Typed words wait on a single-shot timer and are flushed on
 * hide and destruction.
 */
#include "settings/CalendarAlertPreferences.h"

#include "dashboard/AlertTimesEditor.h"
#include "dashboard/SettingsTexts.h"
#include "engine/AlertRules.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/DisclosureGroup.h"
#include "settings/ExclusionRulesEditor.h"
#include "settings/MeetingListPreferences.h"
#include "settings/SettingsSection.h"
#include "settings/TextLines.h"
#include "settings/WorkHoursEditor.h"
#include "sources/AlertRuleStore.h"
#include "ui/CountSuffix.h"
#include "ui/KitLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Reparents the control into the row, so callers may create it without a parent; the label becomes
// its buddy and the text its accessible name.
QWidget* labelled(const QString& text, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(text, row);
    label->setBuddy(control);
    line->addWidget(label);
    line->addStretch(1);
    control->setParent(row);
    control->setAccessibleName(text);
    line->addWidget(control);
    return row;
}

// Item index equals the hour, 0 to 23, which showHour and pickHour rely on when they treat an
// index as an hour.
QComboBox* hourPicker(QWidget* parent)
{
    auto* picker = new QComboBox(parent);
    for (int hour = 0; hour < 24; ++hour)
        picker->addItem(CalendarAlertPreferences::hourText(hour), hour);
    return picker;
}

} // namespace

CalendarAlertPreferences::CalendarAlertPreferences(
    AlertRuleStore* rules, UserDefaults* defaults, QWidget* parent)
    : QWidget(parent)
    , m_rules(rules)
    , m_defaults(defaults)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    addAlertTimes(rules);
    addAllDay();
    addFilters();
    addExclusions(rules);
    addMeetingLinks();
    addWorkHours(rules);
    addOverrides();
    column->addStretch(1);

    // Any store change refreshes every rule control; the hour pickers read user defaults and
    // refresh only for their two keys.
    connect(rules, &AlertRuleStore::valueChanged, this, &CalendarAlertPreferences::refresh);
    connect(m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::allDayEventHour || key == SettingsKeys::allDayReminderHour) refreshHours();
    });
    refresh();
    refreshHours();
    // Sizes the word field once refresh has filled it; each later text change sizes it again.
    fitTextLines(m_keywords, 3, 6);
}

// Sections land in the column in creation order, so the order of the add calls in the constructor
// is the order on screen.
SettingsSection* CalendarAlertPreferences::section(const QString& title)
{
    auto* s = new SettingsSection(title, this);
    layout()->addWidget(s);
    return s;
}

// The member pointer picks which bool field of the rules the box writes; only refresh sets its
// checked state.
QCheckBox* CalendarAlertPreferences::toggle(SettingsSection* s, const QString& text, bool AlertRules::*field)
{
    auto* box = new QCheckBox(text, s);
    s->addWidget(box);
    // `clicked` comes only from the user; `refresh` sets the state without it.
    connect(box, &QCheckBox::clicked, this, [this, field](bool on) { write(field, on); });
    return box;
}

void CalendarAlertPreferences::addAlertTimes(AlertRuleStore* rules)
{
    SettingsSection* times = section(tr("Calendar alert times"));
    m_leadTimes = AlertTimesEditor::forLeadMinutes(rules, times);
    m_leadTimes->setObjectName(QStringLiteral("leadTimes"));
    times->addWidget(m_leadTimes);
    QLabel* ownAlarms = times->addCaption(SettingsTexts::calendarAlarmsNote());
    ownAlarms->setObjectName(QStringLiteral("calendarAlarmsNote"));
    // Created without a parent; labelled reparents it into its row.
    m_reminderLead = new QSpinBox;
    m_reminderLead->setObjectName(QStringLiteral("reminderLead"));
    // 1440 minutes is the 24 hours the caption allows.
    m_reminderLead->setRange(0, 1440);
    // Without keyboard tracking, a typed number is written once when editing finishes, not for
    // each digit.
    m_reminderLead->setKeyboardTracking(false);
    CountSuffix::apply(m_reminderLead, tr(" minute before"), tr(" minutes before"));
    QWidget* reminderRow = labelled(QString(), m_reminderLead, times);
    // The row's only label; it starts empty and refresh gives it its text.
    m_reminderLabel = reminderRow->findChild<QLabel*>();
    m_reminderLabel->setObjectName(QStringLiteral("reminderLeadLabel"));
    times->addWidget(reminderRow);
    times->addCaption(
        tr("Add a sequence of alerts up to 24 hours before an event. Individual events and calendars "
           "can override these times. Local reminders use their chosen time."));
    // Widened to qint64 so write compares and assigns in the field's own type.
    connect(m_reminderLead, &QSpinBox::valueChanged, this,
        [this](int minutes) { write(&AlertRules::reminderLeadMinutes, qint64(minutes)); });
}

void CalendarAlertPreferences::addAllDay()
{
    SettingsSection* allDay = section(tr("All-day events and reminders"));
    m_allDayEvents = toggle(allDay, tr("Include all-day events"), &AlertRules::includeAllDayEvents);
    m_allDayEvents->setObjectName(QStringLiteral("allDayEvents"));
    m_allDayEventHour = hourPicker(allDay);
    m_allDayEventHour->setObjectName(QStringLiteral("allDayEventHour"));
    allDay->addWidget(labelled(tr("All-day event time"), m_allDayEventHour, allDay));
    m_dateOnlyReminders
        = toggle(allDay, tr("Include reminders without a due time"), &AlertRules::includeDateOnlyReminders);
    m_dateOnlyReminders->setObjectName(QStringLiteral("dateOnlyReminders"));
    m_dateOnlyReminderHour = hourPicker(allDay);
    m_dateOnlyReminderHour->setObjectName(QStringLiteral("allDayReminderHour"));
    allDay->addWidget(labelled(tr("Date-only reminder time"), m_dateOnlyReminderHour, allDay));
    // activated fires only on a user's choice, so showHour setting an index never writes.
    connect(m_allDayEventHour, &QComboBox::activated, this,
        [this](int index) { pickHour(UserSettings::allDayEventHour, index); });
    connect(m_dateOnlyReminderHour, &QComboBox::activated, this,
        [this](int index) { pickHour(UserSettings::allDayReminderHour, index); });
}

void CalendarAlertPreferences::addFilters()
{
    SettingsSection* filters = section(tr("Meeting filters"));
    m_acceptedOnly = toggle(filters, tr("Accepted or organized meetings only"), &AlertRules::acceptedOnly);
    m_acceptedOnly->setObjectName(QStringLiteral("acceptedOnly"));
    m_conferenceOnly
        = toggle(filters, tr("Meetings with a video call link only"), &AlertRules::conferenceOnly);
    m_conferenceOnly->setObjectName(QStringLiteral("conferenceOnly"));
    m_excludeFree = toggle(filters, tr("Exclude events marked free"), &AlertRules::excludeFreeEvents);
    m_excludeFree->setObjectName(QStringLiteral("excludeFree"));
    m_calendarAlarm
        = toggle(filters, tr("Only events with a calendar alarm"), &AlertRules::requireCalendarAlarm);
    m_calendarAlarm->setObjectName(QStringLiteral("calendarAlarmOnly"));
    filters->addCaption(
        tr("When a provider does not supply alarm or acceptance information, strict filters exclude "
           "that event. Cloud account filters also apply."));
}

void CalendarAlertPreferences::addExclusions(AlertRuleStore* rules)
{
    SettingsSection* exclusions = section(tr("Exclusions"));
    const QString keywordsLabel = tr("Exclude words or phrases, one per line");
    exclusions->addWidget(new QLabel(keywordsLabel, exclusions));
    m_keywords = new QPlainTextEdit(exclusions);
    m_keywords->setObjectName(QStringLiteral("keywords"));
    m_keywords->setAccessibleName(keywordsLabel);
    m_keywords->setTabChangesFocus(true);
    exclusions->addWidget(m_keywords);
    exclusions->addCaption(tr("Matches titles, locations and notes without case sensitivity."));
    m_rulesEditor = new ExclusionRulesEditor(rules);
    m_rulesGroup = new DisclosureGroup(tr("Advanced exclusion rules"), m_rulesEditor, exclusions);
    m_rulesGroup->setObjectName(QStringLiteral("exclusionRulesGroup"));
    exclusions->addWidget(m_rulesGroup);
    // Typing stays cheap: the words are saved (and the rules re-evaluated) once per pause.
    // Typed words wait on this for the pause before they are saved.
    m_keywordTimer.setParent(this);
    m_keywordTimer.setObjectName(QStringLiteral("keywordPause"));
    // Single-shot and restarted on every change, so one save follows 400 ms after the last
    // keystroke.
    m_keywordTimer.setSingleShot(true);
    m_keywordTimer.setInterval(keywordPauseMs);
    connect(&m_keywordTimer, &QTimer::timeout, this, [this] {
        // The store is held through a QPointer; once it is gone, nothing is written.
        if (!m_rules) return;
        write(&AlertRules::excludedKeywords, m_keywords->toPlainText());
    });
    connect(m_keywords, &QPlainTextEdit::textChanged, this, [this] {
        fitTextLines(m_keywords, 3, 6);
        // m_showingKeywords is set while refresh replaces the text, so showing stored words does
        // not start a save of those same words.
        if (!m_showingKeywords) m_keywordTimer.start();
    });
}

void CalendarAlertPreferences::addMeetingLinks()
{
    SettingsSection* links = section(tr("Meeting links"));
    m_domains = new MeetingDomainPreferences(m_defaults);
    m_patterns = new MeetingPatternPreferences(m_defaults);
    m_domainsGroup = new DisclosureGroup(tr("Custom meeting domains"), m_domains, links);
    m_domainsGroup->setObjectName(QStringLiteral("meetingDomainsGroup"));
    m_patternsGroup = new DisclosureGroup(tr("Custom URL patterns"), m_patterns, links);
    m_patternsGroup->setObjectName(QStringLiteral("meetingPatternsGroup"));
    links->addWidget(m_domainsGroup);
    links->addWidget(m_patternsGroup);
}

void CalendarAlertPreferences::addWorkHours(AlertRuleStore* rules)
{
    SettingsSection* work = section(tr("Work hours"));
    m_useWorkHours = toggle(work, tr("Limit calendar alerts to work hours"), &AlertRules::useWorkHours);
    m_workHours = WorkHoursEditor::forRules(rules, work);
    work->addWidget(m_workHours);
}

void CalendarAlertPreferences::addOverrides()
{
    m_overridesSection = section(tr("Event overrides"));
    // The ellipsis marks that the button asks before it acts.
    m_reset = new QPushButton(tr("Reset all event overrides\u2026"), m_overridesSection);
    m_reset->setObjectName(QStringLiteral("resetOverrides"));
    KitLook::makeDestructive(m_reset, QPalette::ButtonText);
    auto* resetRow = new QWidget(m_overridesSection);
    auto* resetLine = new QHBoxLayout(resetRow);
    resetLine->setContentsMargins(0, 0, 0, 0);
    resetLine->addWidget(m_reset);
    resetLine->addStretch(1);
    m_overridesSection->addWidget(resetRow);
    m_overridesSection->addCaption(
        tr("Removes custom times, priorities and preferred meeting links, and restores dismissed events."));
    // The click only opens the confirmation; the overrides are cleared from its reset button.
    connect(m_reset, &QPushButton::clicked, this, &CalendarAlertPreferences::confirmReset);
}

CalendarAlertPreferences::~CalendarAlertPreferences()
{
    // The last words typed are kept even when the pane goes before the pause ends.
    flushKeywords();
}

// %02d pads to two digits: hour 7 gives "07:00", hour 23 gives "23:00".
QString CalendarAlertPreferences::hourText(int hour)
{
    // A fixed 24-hour text, whatever the locale's time format.
    return QString::asprintf("%02d:00", hour);
}

void CalendarAlertPreferences::flushKeywords()
{
    // With the timer idle nothing is waiting, so words already saved are not written again.
    if (!m_keywordTimer.isActive()) return;
    // Stopping first keeps the pending timeout from writing the same words a second time.
    m_keywordTimer.stop();
    if (m_rules) write(&AlertRules::excludedKeywords, m_keywords->toPlainText());
}

void CalendarAlertPreferences::hideEvent(QHideEvent* event)
{
    // Leaving the pane saves waiting words at once instead of after the pause.
    flushKeywords();
    QWidget::hideEvent(event);
}

// Reads a fresh copy of the rules each time; Field is a member pointer into AlertRules, and Value
// must compare with and assign to it. An unchanged value stores nothing, so no valueChanged and no
// refresh follow.
template <class Field, class Value> void CalendarAlertPreferences::write(Field field, const Value& value)
{
    if (!m_rules) return;
    AlertRules rules = m_rules->value();
    if (rules.*field == value) return;
    rules.*field = value;
    m_rules->setValue(rules);
}

void CalendarAlertPreferences::refresh()
{
    if (!m_rules) return;
    const AlertRules& rules = m_rules->value();

    {
        // Blocking valueChanged keeps this set from writing the clamped number back over a stored
        // one out of range: a stored 2000 shows 1440 but stays 2000.
        const QSignalBlocker block(m_reminderLead);
        // The label says what is stored, also a number the stepper cannot reach.
        m_reminderLead->setValue(int(std::clamp<qint64>(rules.reminderLeadMinutes, 0, 1440)));
    }
    CountSuffix::refresh(m_reminderLead);
    // The stepper shows the number; the label repeats it only for one the stepper cannot reach.
    m_reminderLabel->setText(rules.reminderLeadMinutes == m_reminderLead->value()
            ? SettingsTexts::reminderLeadTitle()
            : SettingsTexts::reminderLead(rules.reminderLeadMinutes));

    m_allDayEvents->setChecked(rules.includeAllDayEvents);
    // An hour picker is enabled only while its kind of item is included.
    m_allDayEventHour->setEnabled(rules.includeAllDayEvents);
    m_dateOnlyReminders->setChecked(rules.includeDateOnlyReminders);
    m_dateOnlyReminderHour->setEnabled(rules.includeDateOnlyReminders);
    m_acceptedOnly->setChecked(rules.acceptedOnly);
    m_conferenceOnly->setChecked(rules.conferenceOnly);
    m_excludeFree->setChecked(rules.excludeFreeEvents);
    m_calendarAlarm->setChecked(rules.requireCalendarAlarm);

    // Words from elsewhere replace the field only while nothing typed waits, and keep the cursor.
    if (!m_keywordTimer.isActive() && m_keywords->toPlainText() != rules.excludedKeywords) {
        // setPlainText moves the cursor, so the selection is kept here and restored below.
        QTextCursor cursor = m_keywords->textCursor();
        const int anchor = cursor.anchor();
        const int position = cursor.position();
        m_showingKeywords = true;
        m_keywords->setPlainText(rules.excludedKeywords);
        m_showingKeywords = false;
        // Anchor and position are clamped to the new length: a cursor at 20 in a new 12-character
        // text lands at 12.
        const int end = int(rules.excludedKeywords.size());
        cursor = m_keywords->textCursor();
        cursor.setPosition(std::min(anchor, end));
        cursor.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
        m_keywords->setTextCursor(cursor);
    }

    m_useWorkHours->setChecked(rules.useWorkHours);
    // The work-hours editor is hidden, not only disabled, while the limit is off.
    m_workHours->setHidden(!rules.useWorkHours);

    // The reset section shows only while overrides exist; once they are cleared, here or
    // elsewhere, an open confirmation closes too.
    m_overridesSection->setHidden(rules.overrides.isEmpty());
    if (rules.overrides.isEmpty() && m_confirmation) m_confirmation->close();
}

void CalendarAlertPreferences::refreshHours()
{
    showHour(m_allDayEventHour, UserSettings::allDayEventHour);
    showHour(m_dateOnlyReminderHour, UserSettings::allDayReminderHour);
}

void CalendarAlertPreferences::showHour(QComboBox* picker, const Setting<qint64>& setting)
{
    // Missing is the default hour; a stored value that is no hour of the day shows no choice and
    // stays as it is until the user picks one.
    int index = -1;
    // No stored key selects the fallback hour; a stored 9 selects "09:00"; a stored 30 or an
    // unreadable value leaves index -1, a blank picker.
    if (!m_defaults->contains(setting)) {
        index = int(setting.fallback);
    } else if (const auto hour = m_defaults->stored(setting); hour && *hour >= 0 && *hour <= 23) {
        index = int(*hour);
    }
    // Blocked so the shown index emits no change signals.
    const QSignalBlocker block(picker);
    picker->setCurrentIndex(index);
}

void CalendarAlertPreferences::pickHour(const Setting<qint64>& setting, int hour)
{
    // An index of -1 or past the list writes nothing; the index is the hour because hourPicker
    // adds them in order.
    if (hour < 0 || hour > 23) return;
    // Picking the hour already stored writes nothing, so no changed signal follows.
    if (m_defaults->stored(setting) == hour) return;
    m_defaults->set(setting, hour);
}

void CalendarAlertPreferences::confirmReset()
{
    // Only one confirmation at a time: m_confirmation is a QPointer that turns null when the box,
    // deleted on close, goes away.
    if (m_confirmation) return;
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Reset event overrides?"),
        tr("Reset event overrides?"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("resetConfirmation"));
    // The texts are shown literally, never read as rich text.
    box->setTextFormat(Qt::PlainText);
    QPushButton* reset = box->addButton(tr("Reset overrides"), QMessageBox::DestructiveRole);
    reset->setObjectName(QStringLiteral("reset"));
    QPushButton* cancel = box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Cancel is both the default and the escape button, so neither Return nor Escape resets.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal and opened with open(), so it blocks only this window and returns at once; the
    // reset runs in the clicked handler.
    box->setWindowModality(Qt::WindowModal);
    connect(reset, &QPushButton::clicked, this, [this] {
        if (!m_rules) return;
        AlertRules rules = m_rules->value();
        rules.overrides.clear();
        // Storing the cleared rules raises valueChanged, and refresh then hides the overrides
        // section.
        m_rules->setValue(rules);
    });
    m_confirmation = box;
    box->open();
}

} // namespace vantorel
