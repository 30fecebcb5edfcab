/*
 * Edits a private copy of one ChimeSchedule in a NativeEditor form with four parts: reminder and
 * presentation, timing, days and hours, and timed break. Each build method creates its section and
 * connects its widgets so that user input writes straight into m_schedule and, where something
 * shown depends on it, calls update(). update() derives every visibility, toggle state, error line
 * and the Save button's enabled state from the copy and from the notification and store services,
 * whose change signals also call it. The build methods must run before the first update(), which
 * touches their widgets; trySave() hands the copy to the store and emits dismissed only when the
 * store accepts it.
 */
#include "settings/ChimeEditor.h"

#include "app/ChimeNotificationService.h"
#include "app/ChimeStore.h"
#include "engine/DateTexts.h"
#include "engine/Text.h"
#include "engine/TimePoint.h"
#include "platform/SystemHandoff.h"
#include "settings/WorkHoursEditor.h"
#include "ui/AdaptiveGridLayout.h"
#include "ui/CountSuffix.h"
#include "ui/KitLook.h"
#include "ui/NativeActionRow.h"
#include "ui/NativeEditor.h"
#include "ui/NativeSectionStyle.h"
#include "ui/SelectedLook.h"
#include "ui/ShortcutHint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeZone>
#include <QVBoxLayout>

namespace vantorel {

namespace {

using Presentation = ChimeSchedule::Presentation;
// Break length written into the copy when the countdown is switched on, and shown in the field
// while none is set.
constexpr qint64 defaultBreakSeconds = 60;
// Passed to AdaptiveGridLayout as the cell width and also given to each minute toggle as its
// minimum width.
constexpr int minuteCellWidth = 40;
constexpr int minuteSpacing = 8;

// Labels here are plain text, so a title or a service sentence is never read as markup; the label
// has no parent until a layout places it.
QLabel* plainLabel(const QString& text, KitLook::TextStyle style, bool secondary = false)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    KitLook::setFont(label, style);
    if (secondary) KitLook::makeSecondary(label);
    return label;
}

// A child widget with a margin-less vertical layout; callers reach it through layout() and add
// rows to it.
QWidget* column(QWidget* parent)
{
    auto* part = new QWidget(parent);
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return part;
}

// Hides the label both for no text and for empty text: nullopt and "" each leave it hidden,
// "Failed" shows it.
void setText(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value() && !text->isEmpty());
}

// Gives the labels of every form under `root` the width of the widest, so that the fields of all
// its sections start in one column.
void alignFormColumns(QWidget* root)
{
    QList<QWidget*> labels;
    int widest = 0;
    // findChildren searches recursively, so forms nested in columns, such as the interval
    // anchor's, are aligned too.
    for (QFormLayout* form : root->findChildren<QFormLayout*>()) {
        form->setLabelAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        // Fixed: the style's spacing would differ with the kind of field beside the label.
        form->setHorizontalSpacing(12);
        form->setContentsMargins(0, 0, 0, 0);
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
            // Rows added with a single widget, like the Enabled check box, span both columns and
            // have no label item.
            if (!item || !item->widget()) continue;
            labels.append(item->widget());
            widest = std::max(widest, item->widget()->sizeHint().width());
        }
    }
    // Example: labels whose size hints are 80 and 140 pixels wide both get a minimum width of 140.
    for (QWidget* label : labels) label->setMinimumWidth(widest);
}

} // namespace

ChimeEditor::ChimeEditor(ChimeStore& store, ChimeNotificationService& notifications, const ChimeSchedule& schedule,
    SystemHandoff& handoff, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_notifications(notifications)
    , m_schedule(schedule)
    , m_handoff(handoff)
    , m_editor(new NativeEditor(tr("Chime schedule"), width, height, this))
    , m_cancel(new QPushButton(ShortcutHint::actionText(tr("Cancel"))))
    , m_save(new QPushButton(ShortcutHint::actionText(tr("Save"))))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);

    // Sections appear in the order built; the store's error label comes after them so it sits at
    // the end of the form.
    buildReminder();
    buildWhen();
    buildHours();
    buildBreak();
    m_refused = plainLabel({}, KitLook::TextStyle::body);
    m_refused->setObjectName(QStringLiteral("storeError"));
    KitLook::makeDestructive(m_refused);
    m_editor->content()->addWidget(m_refused);
    // Runs after every section is built, since it only sees the forms that exist at that point.
    alignFormColumns(m_editor);

    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_save->setObjectName(QStringLiteral("save"));
    // Escape cancels and Return saves; while canSave() is false the Save button is disabled, and
    // trySave() checks again regardless.
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    m_save->setDefault(true);
    m_save->setShortcut(QKeySequence(Qt::Key_Return));
    m_editor->addAction(m_cancel);
    m_editor->addAction(m_save);
    // Cancel leaves the store untouched: the copy is simply dropped with the sheet.
    connect(m_cancel, &QPushButton::clicked, this, &ChimeEditor::dismissed);
    connect(m_save, &QPushButton::clicked, this, &ChimeEditor::trySave);

    // Service changes can alter the permission row, its status and error, and the store's
    // sentence, all of which update() reads.
    connect(&m_store, &ChimeStore::errorChanged, this, &ChimeEditor::update);
    connect(&m_notifications, &ChimeNotificationService::authorizationChanged, this, &ChimeEditor::update);
    connect(&m_notifications, &ChimeNotificationService::errorChanged, this, &ChimeEditor::update);
    // Sets the first state from the copy, after all widgets exist.
    update();
}

ChimeEditor::~ChimeEditor() = default;

void ChimeEditor::buildReminder()
{
    auto* section = new NativeSection(tr("Reminder"));
    auto* form = new QFormLayout;
    // Each field starts from the copy; signals are connected only at the end of the method, so
    // seeding the fields writes nothing back.
    m_title = new QLineEdit(m_schedule.title);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAccessibleName(tr("Title"));
    form->addRow(tr("Title"), m_title);
    m_enabled = new QCheckBox(ShortcutHint::actionText(tr("Enabled")));
    m_enabled->setObjectName(QStringLiteral("enabled"));
    m_enabled->setChecked(m_schedule.enabled);
    form->addRow(m_enabled);
    m_presentation = new QComboBox;
    m_presentation->setObjectName(QStringLiteral("presentation"));
    // Each item's data is the Presentation value as an int, which findData and the activated
    // handler convert back. For the index below: no presentation and no unknown marker gives
    // fullscreen, index 0; notification gives index 1; no presentation with an unknown marker
    // gives -1.
    m_presentation->addItem(tr("Fullscreen alert"), int(Presentation::fullscreen));
    m_presentation->addItem(tr("System notification"), int(Presentation::notification));
    // Absent reads as a full-screen alert; a value the picker does not know shows no choice.
    m_presentation->setCurrentIndex(!m_schedule.presentation && m_schedule.unknownPresentation
            ? -1
            : m_presentation->findData(int(m_schedule.presentation.value_or(Presentation::fullscreen))));
    form->addRow(tr("Present as"), m_presentation);
    section->content()->addLayout(form);

    // Permission status, request buttons, a note and the service's error; update() shows the whole
    // part only when the copy's presentation is notification.
    m_notificationPart = column(section);
    m_notificationPart->setObjectName(QStringLiteral("notificationPart"));
    m_status = plainLabel({}, KitLook::TextStyle::caption, true);
    m_status->setObjectName(QStringLiteral("permissionStatus"));
    auto* buttons = new NativeActionRow;
    // The action row is kept so update() can hide all three buttons together once access is
    // granted.
    m_permissionRow = buttons;
    m_allow = new QPushButton(ShortcutHint::actionText(tr("Allow notifications")));
    m_allow->setObjectName(QStringLiteral("allowNotifications"));
    m_openSettings = new QPushButton(ShortcutHint::actionText(tr("Open Notification settings")));
    m_openSettings->setObjectName(QStringLiteral("openNotificationSettings"));
    m_checkAgain = new QPushButton(ShortcutHint::actionText(tr("Check access again")));
    m_checkAgain->setObjectName(QStringLiteral("checkAccessAgain"));
    buttons->addItem(m_allow);
    buttons->addItem(m_openSettings);
    buttons->addItem(m_checkAgain);
    auto* note = plainLabel(tr("Notifications use the brief version of your selected music cue and follow the system "
                               "volume and Do Not Disturb settings. System sounds use the default notification tone. "
                               "If access is denied or delivery fails, a fullscreen alert is used instead."),
        KitLook::TextStyle::caption, true);
    m_notificationError = plainLabel({}, KitLook::TextStyle::caption);
    m_notificationError->setObjectName(QStringLiteral("permissionError"));
    KitLook::makeDestructive(m_notificationError);
    for (QWidget* w : std::initializer_list<QWidget*> { m_status, buttons, note, m_notificationError })
        m_notificationPart->layout()->addWidget(w);
    section->content()->addWidget(m_notificationPart);
    m_editor->content()->addWidget(section);

    // textEdited comes only from the user, not from setText; update() re-checks the title for
    // Save.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_schedule.title = text;
        update();
    });
    // Nothing update() shows or checks depends on this flag, so the copy changes without a
    // refresh.
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) { m_schedule.enabled = on; });
    // Choosing either item clears the unknown-presentation marker, so the copy from then on
    // carries the chosen value.
    connect(m_presentation, &QComboBox::activated, this, [this](int index) {
        m_schedule.presentation = Presentation(m_presentation->itemData(index).toInt());
        m_schedule.unknownPresentation.reset();
        update();
    });
    // These only ask the services; their results come back through authorizationChanged and
    // errorChanged, which call update().
    connect(m_allow, &QPushButton::clicked, this, [this] { m_notifications.requestAccess(); });
    connect(m_checkAgain, &QPushButton::clicked, this, [this] { m_notifications.refreshAuthorization(); });
    connect(m_openSettings, &QPushButton::clicked, this, [this] { m_handoff.openSettings(SystemHandoff::Settings::notifications); });
}

void ChimeEditor::buildWhen()
{
    auto* section = new NativeSection(tr("When"));
    auto* form = new QFormLayout;
    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("mode"));
    m_mode->addItem(tr("Every few minutes"), int(ChimeSchedule::Mode::interval));
    m_mode->addItem(tr("Minutes of each hour"), int(ChimeSchedule::Mode::hourly));
    // Selects the copy's mode; findData returns -1 for a mode not in the list, which leaves no
    // choice shown.
    m_mode->setCurrentIndex(m_mode->findData(int(m_schedule.mode)));
    form->addRow(tr("Schedule"), m_mode);
    section->content()->addLayout(form);

    m_intervalPart = column(section);
    m_intervalPart->setObjectName(QStringLiteral("intervalPart"));
    m_interval = new QSpinBox;
    m_interval->setObjectName(QStringLiteral("interval"));
    // 1 to 1440 minutes: from one minute up to one day.
    m_interval->setRange(1, 1440);
    m_interval->setPrefix(tr("Every "));
    // Without keyboard tracking, valueChanged fires when the value is committed, not on each typed
    // digit, so the copy only takes finished numbers.
    m_interval->setKeyboardTracking(false);
    // Example: a stored 0 shows as 1, and a stored 2000 as 1440.
    m_interval->setValue(int(std::clamp<qint64>(m_schedule.intervalMinutes, 1, 1440)));
    CountSuffix::apply(m_interval, tr(" minute"), tr(" minutes"));
    m_anchor = new QDateTimeEdit;
    m_anchor->setObjectName(QStringLiteral("anchor"));
    m_anchor->setCalendarPopup(true);
    m_anchor->setKeyboardTracking(false);
    // The display format follows the widget's locale.
    m_anchor->setDisplayFormat(DateTexts::dateTimeFormat(locale()));
    // The field shows hour and minute, so the copy holds the whole minute it shows: a schedule
    // counted from 12:44:21 would chime at 21 seconds past every minute.
    const QDateTime anchor = TimePoints::toDateTime(TimePoints::wholeMinute(m_schedule.anchor), QTimeZone::systemTimeZone());
    // An anchor that cannot be turned into a valid local time leaves both the copy and the field
    // as they were.
    if (anchor.isValid()) {
        // Writing the rounded value back keeps what is saved equal to what the field shows, even
        // if the user never touches it.
        m_schedule.anchor = TimePoints::fromDateTime(anchor);
        m_anchor->setDateTime(anchor);
    }
    auto* anchorForm = new QFormLayout;
    anchorForm->setContentsMargins(0, 0, 0, 0);
    anchorForm->addRow(tr("Count intervals from"), m_anchor);
    m_intervalPart->layout()->addWidget(m_interval);
    // column() made a QVBoxLayout, and addLayout exists only on box layouts, hence the cast.
    static_cast<QVBoxLayout*>(m_intervalPart->layout())->addLayout(anchorForm);
    m_intervalPart->layout()->addWidget(plainLabel(tr("The first chime occurs one interval after this time. Later "
                                                      "chimes stay on this schedule, even after sleep or relaunch."),
        KitLook::TextStyle::caption, true));
    section->content()->addWidget(m_intervalPart);

    m_hourlyPart = column(section);
    m_hourlyPart->setObjectName(QStringLiteral("hourlyPart"));
    m_hourlyPart->layout()->addWidget(plainLabel(tr("Choose minutes past the hour."), KitLook::TextStyle::callout));
    m_minuteGrid = new QWidget;
    m_minuteGrid->setObjectName(QStringLiteral("minuteGrid"));
    // Becomes the grid's layout: the toggles below are added through m_minuteGrid->layout().
    new AdaptiveGridLayout(m_minuteGrid, minuteCellWidth, minuteSpacing);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With height-for-width, the layout can report a height for the width it is given.
    policy.setHeightForWidth(true);
    m_minuteGrid->setSizePolicy(policy);
    // Its height follows from the width it gets; the layout's own minimum, all sixty toggles
    // stacked at the narrowest width, would stretch the form far below its content.
    m_minuteGrid->setMinimumHeight(1);
    // m_minutes[i] is the toggle of minute i; update() relies on that index matching.
    for (int minute = 0; minute < 60; ++minute) {
        // Zero-padded two-digit text: minute 5 reads "05".
        auto* toggle = new QPushButton(QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')), m_minuteGrid);
        toggle->setObjectName(QStringLiteral("minute%1").arg(minute));
        toggle->setCheckable(true);
        toggle->setChecked(m_schedule.minutesOfHour.contains(minute));
        toggle->setAccessibleName(Text::counted(minute, u"minute", u"minutes") + tr(" past the hour"));
        toggle->setMinimumWidth(minuteCellWidth);
        SelectedLook::apply(toggle);
        m_minuteGrid->layout()->addWidget(toggle);
        m_minutes.append(toggle);
        // The toggle flips itself before clicked, so `on` is its new state; update() then
        // re-checks whether hourly mode still has a minute for Save.
        connect(toggle, &QPushButton::clicked, this, [this, minute](bool on) {
            if (on)
                m_schedule.minutesOfHour.insert(minute);
            else
                m_schedule.minutesOfHour.remove(minute);
            update();
        });
    }
    m_hourlyPart->layout()->addWidget(m_minuteGrid);
    m_hourlyPart->layout()->addWidget(plainLabel(
        tr("When clocks change, skipped minutes are omitted and repeated hours each receive a chime."),
        KitLook::TextStyle::caption, true));
    section->content()->addWidget(m_hourlyPart);
    m_editor->content()->addWidget(section);

    // Switching mode swaps which part update() shows, and it may change canSave(), which checks
    // minutes only in hourly mode.
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        // The other mode's values stay in the copy and are saved with it.
        m_schedule.mode = ChimeSchedule::Mode(m_mode->itemData(index).toInt());
        update();
    });
    // Receives only committed values, as keyboard tracking is off; the spin box's range already
    // keeps them within 1 to 1440.
    connect(m_interval, &QSpinBox::valueChanged, this, [this](int minutes) { m_schedule.intervalMinutes = minutes; });
    // Each change goes through wholeMinute, as at load, so the copy keeps the whole minute the
    // field shows.
    connect(m_anchor, &QDateTimeEdit::dateTimeChanged, this,
        [this](const QDateTime& t) { m_schedule.anchor = TimePoints::wholeMinute(TimePoints::fromDateTime(t)); });
}

void ChimeEditor::buildHours()
{
    auto* section = new NativeSection(tr("Days and hours"));
    m_hoursEnabled = new QCheckBox(ShortcutHint::actionText(tr("Only during scheduled hours")));
    m_hoursEnabled->setObjectName(QStringLiteral("scheduledHours"));
    // The switch mirrors hours.enabled; the editor below stays in the form, but update() disables
    // it while the switch is off.
    m_hoursEnabled->setChecked(m_schedule.hours.enabled);
    // WorkHoursEditor reads and writes the copy's hours through this getter and setter; each
    // change it reports replaces the hours whole and refreshes Save, which needs valid hours when
    // they apply.
    m_hours = new WorkHoursEditor({ [this] { return m_schedule.hours; },
        [this](const WorkHours& hours) {
            m_schedule.hours = hours;
            update();
        } });
    m_hours->setObjectName(QStringLiteral("chimeHours"));
    section->content()->addWidget(m_hoursEnabled);
    section->content()->addWidget(m_hours);
    m_editor->content()->addWidget(section);
    connect(m_hoursEnabled, &QCheckBox::clicked, this, [this](bool on) {
        m_schedule.hours.enabled = on;
        update();
    });
}

void ChimeEditor::buildBreak()
{
    // Shown in place of the break section when the copy presents as a notification; update()
    // switches between the two.
    m_breakCaption = plainLabel(tr("Timed break countdowns are available with fullscreen alerts."),
        KitLook::TextStyle::caption, true);
    m_breakCaption->setObjectName(QStringLiteral("breakCaption"));
    m_editor->content()->addWidget(m_breakCaption);

    m_breakSection = new NativeSection(tr("Timed break"));
    m_breakSection->setObjectName(QStringLiteral("breakSection"));
    m_offerBreak = new QCheckBox(ShortcutHint::actionText(tr("Offer a break countdown")));
    m_offerBreak->setObjectName(QStringLiteral("offerBreak"));
    m_breakPart = column(m_breakSection);
    m_breakSeconds = new QSpinBox;
    m_breakSeconds->setObjectName(QStringLiteral("breakSeconds"));
    // From 5 seconds to an hour, in steps of 5.
    m_breakSeconds->setRange(5, 3600);
    m_breakSeconds->setSingleStep(5);
    m_breakSeconds->setPrefix(tr("Break for "));
    m_breakSeconds->setSuffix(tr(" seconds"));
    m_breakSeconds->setKeyboardTracking(false);
    m_breakPart->layout()->addWidget(m_breakSeconds);
    m_breakPart->layout()->addWidget(plainLabel(tr("Choose Start break on the alert to begin. Dismissing or "
                                                   "suspending the alert ends its countdown; countdowns don’t "
                                                   "continue after quitting the app."),
        KitLook::TextStyle::caption, true));
    m_breakSection->content()->addWidget(m_offerBreak);
    m_breakSection->content()->addWidget(m_breakPart);
    m_editor->content()->addWidget(m_breakSection);

    connect(m_offerBreak, &QCheckBox::clicked, this, [this](bool on) {
        // Switched on again it starts over at a minute, not at the earlier value.
        m_schedule.breakDurationSeconds = on ? std::optional<qint64>(defaultBreakSeconds) : std::nullopt;
        update();
    });
    // Writes only while a break is offered; with none set, moving the field changes nothing in the
    // copy.
    connect(m_breakSeconds, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (m_schedule.breakDurationSeconds) m_schedule.breakDurationSeconds = seconds;
    });
}

// Example: a title of spaces fails; a 201-character title fails; hourly mode with no minutes
// fails; interval mode passes whatever minutes are set; hours are checked for validity only when
// enabled.
bool ChimeEditor::canSave() const
{
    if (Text::trimmed(m_schedule.title).isEmpty()) return false;
    if (Text::characterCount(m_schedule.title) > maximumTitleCharacters) return false;
    if (m_schedule.mode == ChimeSchedule::Mode::hourly && m_schedule.minutesOfHour.isEmpty()) return false;
    return !m_schedule.hours.enabled || m_schedule.hours.isValidSchedule();
}

void ChimeEditor::update()
{
    // An absent presentation is not notification, so here it counts as fullscreen, both for the
    // permission part and for the break section.
    const bool asNotification = m_schedule.presentation == Presentation::notification;
    m_notificationPart->setVisible(asNotification);
    m_status->setText(m_notifications.status());
    const auto authorization = m_notifications.authorization();
    // Three cases: not yet asked shows only Allow; authorized or provisional hides the whole row;
    // any other answer shows Open settings and Check again.
    const bool undetermined = authorization == NotificationAuthorization::notDetermined;
    const bool granted = authorization == NotificationAuthorization::authorized
        || authorization == NotificationAuthorization::provisional;
    m_allow->setVisible(undetermined);
    m_openSettings->setVisible(!undetermined && !granted);
    m_checkAgain->setVisible(!undetermined && !granted);
    m_permissionRow->setVisible(!granted);
    setText(m_notificationError, m_notifications.error());

    const bool hourly = m_schedule.mode == ChimeSchedule::Mode::hourly;
    m_intervalPart->setVisible(!hourly);
    m_hourlyPart->setVisible(hourly);
    // Setting the checked state would emit the toggle's signals; the blocker keeps this refresh
    // from acting as user input.
    for (int minute = 0; minute < m_minutes.size(); ++minute) {
        const QSignalBlocker block(m_minutes[minute]);
        m_minutes[minute]->setChecked(m_schedule.minutesOfHour.contains(minute));
        SelectedLook::refresh(m_minutes[minute]);
    }

    // The hours editor is greyed while scheduled hours are off, though its values stay in the
    // copy.
    m_hours->setEnabled(m_schedule.hours.enabled);

    m_breakCaption->setVisible(asNotification);
    m_breakSection->setVisible(!asNotification);
    {
        // Blocked so the refresh does not write back: with a stored break of 10000 seconds the
        // field shows the clamped 3600, and an unblocked valueChanged would put 3600 into the
        // copy.
        const QSignalBlocker a(m_offerBreak), b(m_breakSeconds);
        m_offerBreak->setChecked(m_schedule.breakDurationSeconds.has_value());
        // With no break set the field still shows 60.
        m_breakSeconds->setValue(int(std::clamp<qint64>(m_schedule.breakDurationSeconds.value_or(defaultBreakSeconds), 5, 3600)));
    }
    // The seconds field appears only while a break is offered.
    m_breakPart->setVisible(m_schedule.breakDurationSeconds.has_value());

    // The store's sentence from a refused save, or none.
    setText(m_refused, m_store.error());
    m_save->setEnabled(canSave());
}

void ChimeEditor::trySave()
{
    // Guards the Return shortcut and any direct call as well as the button.
    if (!canSave()) return;
    // On success the sheet closes; the copy itself is not cleared.
    if (m_store.save(m_schedule)) {
        emit dismissed();
        return;
    }
    // The store's sentence shows at the end of the form; the copy stays for another try.
    update();
}

void ChimeEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show focuses the title and rechecks notification access; later shows of the
    // same editor do neither.
    if (m_opened) return;
    m_opened = true;
    m_title->setFocus(Qt::OtherFocusReason);
    // Asks again on opening so the permission row reflects the current system answer; the result
    // arrives through authorizationChanged.
    m_notifications.refreshAuthorization();
}

QString ChimeEditor::permissionStatus() const
{
    return m_status->text();
}

QString ChimeEditor::permissionError() const
{
    // Empty while the label is hidden, so an absent error and an empty one read the same.
    return m_notificationError->isHidden() ? QString() : m_notificationError->text();
}

QString ChimeEditor::storeError() const
{
    // Empty while the label is hidden, as with permissionError().
    return m_refused->isHidden() ? QString() : m_refused->text();
}

} // namespace vantorel
