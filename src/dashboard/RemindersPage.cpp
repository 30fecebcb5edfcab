/*
 * Shows the user's custom reminders under an access group and the calendar service's last error,
 * or an empty state whose button asks the dashboard state for a new reminder. Rows are kept per
 * reminder id in `m_rows`, with `m_order` giving their order. `sync` reconciles them with the
 * model's list only while the page is visible; otherwise it marks the page stale and `showEvent`
 * catches up. `followTick` rewrites subtitles only once the earliest repeating reminder is past
 * its due time by the lateness, or the time zone changed.
 */
#include "dashboard/RemindersPage.h"

#include "alert/AlertButton.h"
#include "alert/ProminentLabel.h"
#include "app/AppModel.h"
#include "dashboard/CalendarPermissionRow.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/ReminderEditor.h"
#include "dashboard/TileColors.h"
#include "engine/DateTexts.h"
#include "sources/CalendarService.h"
#include "ui/Heading.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace vantorel {

namespace {

// The model is held weakly: the request may finish after the page is gone.
QCoro::Task<> refreshModel(QPointer<AppModel> model)
{
    // Awaited only while the model still exists; otherwise the task ends at once.
    if (model) co_await model->refresh();
}

} // namespace

RemindersPage::RemindersPage(
    AppModel& model, DashboardState& state, CalendarService* calendar, const DisplayPrefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_state(state)
    , m_calendar(calendar)
    , m_access(new InsetGroup(this))
    , m_error(new QLabel(this))
    , m_empty(new QWidget(this))
    , m_listBlock(new QWidget(this))
    , m_list(new InsetGroup(m_listBlock))
{
    setObjectName(QStringLiteral("remindersPage"));
    // On a resize only newly exposed areas are repainted, the contents being anchored at the top
    // left.
    setAttribute(Qt::WA_StaticContents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    // 1. Access to the task lists.
    m_access->setObjectName(QStringLiteral("reminderAccess"));
    // Without a calendar service the access group stays hidden and holds no rows.
    m_access->setVisible(m_calendar != nullptr);
    if (m_calendar) {
        // A newly granted access is read at once.
        m_access->addRow(new CalendarPermissionRow(
            m_calendar, true, true, [model = QPointer<AppModel>(&m_model)] { return refreshModel(model); }));
    }
    column->addWidget(m_access);

    // 2. The calendar service's last error.
    m_error->setObjectName(QStringLiteral("remindersError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    KitLook::makeDestructive(m_error);
    column->addWidget(m_error);

    // 3. The empty state, or the list.
    m_empty->setObjectName(QStringLiteral("remindersEmpty"));
    m_empty->setMinimumHeight(280);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(8);
    empty->addStretch(1);
    auto* symbol = new QLabel(m_empty);
    symbol->setForegroundRole(QPalette::PlaceholderText);
    symbol->setAlignment(Qt::AlignCenter);
    Symbol::attach(symbol, QStringLiteral("checklist"), 44);
    auto* emptyTitle = new QLabel(tr("Your next little nudge"), m_empty);
    emptyTitle->setObjectName(QStringLiteral("remindersEmptyTitle"));
    emptyTitle->setTextFormat(Qt::PlainText);
    emptyTitle->setAlignment(Qt::AlignCenter);
    KitLook::setFont(emptyTitle, KitLook::TextStyle::title2, QFont::Bold);
    auto* emptyDescription = new QLabel(DashboardTexts::remindersEmptyDescription, m_empty);
    emptyDescription->setObjectName(QStringLiteral("remindersEmptyDescription"));
    emptyDescription->setTextFormat(Qt::PlainText);
    emptyDescription->setAlignment(Qt::AlignCenter);
    emptyDescription->setWordWrap(true);
    KitLook::makeSecondary(emptyDescription);
    auto* create = new AlertButton(prefs, QString(), m_empty);
    create->setObjectName(QStringLiteral("emptyNewReminderButton"));
    create->setProminent(true);
    create->setLarge(true);
    create->setContent(new ProminentLabel(tr("New Reminder")));
    create->setAccessibleName(tr("New Reminder"));
    create->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The empty state opens nothing itself; it asks the dashboard state for a new reminder.
    connect(create, &QPushButton::clicked, &state, &DashboardState::requestNewReminder);
    empty->addWidget(symbol);
    empty->addWidget(emptyTitle);
    empty->addWidget(emptyDescription);
    empty->addSpacing(8);
    empty->addWidget(create, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    column->addWidget(m_empty);

    auto* block = new QVBoxLayout(m_listBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(8);
    auto* heading = new Heading(DashboardTexts::onThisComputer, KitLook::TextStyle::title3, m_listBlock);
    heading->setObjectName(QStringLiteral("remindersHeading"));
    block->addWidget(heading);
    m_list->setObjectName(QStringLiteral("reminderList"));
    block->addWidget(m_list);
    column->addWidget(m_listBlock);
    column->addStretch(1);

    if (m_calendar) {
        connect(m_calendar, &CalendarService::remindersPermissionChanged, this, &RemindersPage::updateAccess);
        connect(m_calendar, &CalendarService::errorChanged, this, &RemindersPage::updateError);
    }
    connect(&m_model, &AppModel::remindersChanged, this, &RemindersPage::sync);
    connect(&m_model, &AppModel::ticked, this, &RemindersPage::followTick);
    // Run once for the initial state; sync marks the page stale if it is not yet visible, and the
    // first show fills it.
    updateAccess();
    updateError();
    sync();
}

QList<CustomReminder> RemindersPage::ordered(const QList<CustomReminder>& reminders)
{
    QList<CustomReminder> out = reminders;
    // Stable, so reminders with equal dates keep the model's order: two due at the same minute, A
    // listed before B, stay A then B.
    std::stable_sort(out.begin(), out.end(), [](const CustomReminder& a, const CustomReminder& b) { return a.date < b.date; });
    return out;
}

QString RemindersPage::repeatLabel(qint64 repeatDays)
{
    // Zero and negative periods both read as once; 14 gives "Every 14 days".
    if (repeatDays <= 0) return tr("Once");
    if (repeatDays == 1) return tr("Daily");
    if (repeatDays == 7) return tr("Weekly");
    // A period the editor does not offer is named as it is, not as the nearest word.
    return tr("Every %1 days").arg(repeatDays);
}

QString RemindersPage::subtitle(const CustomReminder& reminder, TimePoint now, const QTimeZone& zone)
{
    // Shows the occurrence current at `now`, not the reminder's stored first date.
    return subtitle(reminder.occurrence(now, zone).date, reminder.repeatDays, zone);
}

QString RemindersPage::subtitle(TimePoint next, qint64 repeatDays, const QTimeZone& zone)
{
    // The date and time, a middle dot, then the repeat label.
    return DateTexts::dateTime(TimePoints::toDateTime(next, zone)) + QStringLiteral(" \u00B7 ")
        + repeatLabel(repeatDays);
}

void RemindersPage::updateAccess()
{
    // The access row itself comes first; "Choose lists" only while the task lists can be read.
    const bool full = m_calendar && m_calendar->remindersAccess();
    // Already matching: the extra rows exist exactly while access is full, so repeated signals add
    // or remove nothing.
    if (full == (m_chooseLists != nullptr)) return;
    if (!full) {
        // Deleting the widgets also takes them out of the group's layout.
        delete m_chooseDivider;
        delete m_chooseLists;
        m_chooseDivider = m_chooseLists = nullptr;
        return;
    }
    m_chooseDivider = new RowDivider(m_access);
    m_chooseDivider->setObjectName(QStringLiteral("chooseListsDivider"));
    m_access->addRow(m_chooseDivider);
    auto* chevron = new QLabel;
    chevron->setObjectName(QStringLiteral("chooseListsChevron"));
    chevron->setForegroundRole(QPalette::PlaceholderText);
    Symbol::attach(chevron, QStringLiteral("chevron.right"), 12, Symbol::Tint::showing);
    auto* row = new SetupRow(QStringLiteral("list.bullet"), TileColors::orange, tr("Choose lists"),
        DashboardTexts::chooseListsSubtitle, true, chevron);
    // The row only draws; clicks pass through it to the flat button that holds it, so the whole
    // row acts as one button.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* button = new QPushButton(m_access);
    button->setObjectName(QStringLiteral("chooseListsButton"));
    button->setFlat(true);
    button->setAccessibleName(tr("Choose lists"));
    button->setCursor(Qt::PointingHandCursor);
    auto* inside = new QVBoxLayout(button);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(row);
    button->setMinimumHeight(row->sizeHint().height());
    // Asks the dashboard state to move to the calendars destination.
    connect(button, &QPushButton::clicked, this, [this] { m_state.requestDestination(Destination::calendars); });
    m_chooseLists = button;
    m_access->addRow(button);
}

void RemindersPage::updateError()
{
    // No calendar service counts as no error, so the line is hidden.
    const std::optional<QString> error = m_calendar ? m_calendar->error() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

QList<SetupRow*> RemindersPage::rows() const
{
    QList<SetupRow*> out;
    out.reserve(m_order.size());
    // After a sync, each id in `m_order` has an entry in `m_rows`, so no default row is returned.
    for (const QString& id : m_order) out.append(m_rows.value(id).row);
    return out;
}

std::optional<CustomReminder> RemindersPage::shown(const QString& id) const
{
    const auto found = m_rows.constFind(id);
    // An id with no row, such as a deleted reminder's, yields none, and the row buttons then do
    // nothing.
    if (found == m_rows.cend()) return std::nullopt;
    return found->reminder;
}

void RemindersPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up on model changes skipped while the page was hidden.
    if (m_stale) sync();
}

void RemindersPage::sync()
{
    // Off screen (behind another page, or in a closed window) nothing is laid out or drawn.
    m_stale = !isVisible();
    // The stale flag is cleared only by a sync that runs while the page is visible.
    if (m_stale) return;
    const QList<CustomReminder> reminders = ordered(m_model.reminders());
    // Exactly one of the empty state and the list block shows.
    m_empty->setVisible(reminders.isEmpty());
    m_listBlock->setVisible(!reminders.isEmpty());

    // Rebuilding every row on each change made a burst of changes cost time in proportion to
    // the reminders: only the rows of reminders added, changed or deleted are touched.
    QHash<QString, Row> kept;
    QStringList order;
    QList<QWidget*> arrangement;
    for (const CustomReminder& reminder : reminders) {
        // A repeated id gets one row, for the first reminder in sorted order; later copies are
        // skipped.
        if (kept.contains(reminder.id)) continue;
        // Taking the row out of `m_rows` leaves there, after the loop, only rows of reminders no
        // longer present.
        Row row = m_rows.take(reminder.id);
        // A new reminder gets a new row; a kept one is refilled only when its reminder differs,
        // and an unchanged one is reused as is.
        if (!row.row)
            row = makeRow(reminder);
        else if (row.reminder != reminder)
            fill(row, reminder);
        // Dividers go between rows: each row after the first is preceded by its own divider.
        if (!arrangement.isEmpty()) arrangement.append(row.divider);
        arrangement.append(row.row);
        order.append(reminder.id);
        kept.insert(reminder.id, row);
    }
    // Rows of deleted reminders are destroyed together with their dividers.
    for (const Row& gone : std::as_const(m_rows)) {
        delete gone.row;
        delete gone.divider;
    }
    m_rows = std::move(kept);
    m_order = std::move(order);
    m_list->arrangeRows(arrangement);
    // Resets the bound so the following followTick recomputes every subtitle and a new bound
    // instead of returning early.
    m_nextShownUntil = 0;
    followTick();
}

void RemindersPage::followTick()
{
    // A repeating reminder's date moves on once its due time is past by `lateness`; until the
    // first of them does, a tick has nothing to change.
    const TimePoint now = m_model.now();
    const QTimeZone zone = m_model.timeZone();
    // A zone change alters the wall-clock text, so it forces a recompute even before the bound is
    // reached.
    if (m_stale || (now <= m_nextShownUntil && zone == m_nextShownZone)) return;
    // Stays at the maximum when no row repeats: one-off subtitles never need a tick to change.
    TimePoint until = std::numeric_limits<TimePoint>::max();
    // The bound is the earliest moment any row's text can change; repeating reminders next due at
    // 10:00 and 12:00 give 10:00 plus the lateness, and ticks before then return at once.
    for (const QString& id : std::as_const(m_order)) until = std::min(until, showNext(m_rows[id], now, zone));
    m_nextShownUntil = until;
    m_nextShownZone = zone;
}

TimePoint RemindersPage::showNext(Row& row, TimePoint now, const QTimeZone& zone)
{
    row.next = row.reminder.occurrence(now, zone).date;
    const QString text = subtitle(row.next, row.reminder.repeatDays, zone);
    // Set only when the text changed.
    if (row.row->subtitle() != text) row.row->setSubtitle(text);
    // A repeating reminder's shown date can move only after its due time plus the lateness; a
    // one-off's never does.
    return row.reminder.repeatDays > 0 ? row.next + CustomReminder::lateness
                                       : std::numeric_limits<TimePoint>::max();
}

RemindersPage::Row RemindersPage::makeRow(const CustomReminder& reminder)
{
    Row made;
    auto* trailing = new QWidget;
    auto* buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    made.edit = new QPushButton(tr("Edit"), trailing);
    made.edit->setObjectName(QStringLiteral("editReminderButton"));
    PillButton::apply(made.edit);
    made.remove = new QPushButton(trailing);
    made.remove->setObjectName(QStringLiteral("deleteReminderRowButton"));
    made.remove->setToolTip(tr("Delete"));
    PillButton::apply(made.remove);
    KitLook::makeDestructive(made.remove, QPalette::ButtonText);
    Symbol::attach(made.remove, QStringLiteral("trash"));
    buttons->addWidget(made.edit);
    buttons->addWidget(made.remove);
    const QString id = reminder.id;
    // The buttons capture the id, not the reminder, and look up the row's current copy when
    // pressed.
    connect(made.edit, &QPushButton::clicked, this, [this, id] {
        if (const auto current = shown(id)) m_state.requestReminderEditor(*current);
    });
    connect(made.remove, &QPushButton::clicked, this, [this, id] {
        if (const auto current = shown(id)) m_state.requestReminderDeletion(*current);
    });

    // Title and subtitle start empty; fill below sets them, the symbol and the buttons' names.
    made.row = new SetupRow(QString(), TileColors::yellow, QString(), QString(), true, trailing, m_list);
    made.row->setObjectName(QStringLiteral("reminderRow"));
    made.row->setProperty("reminderID", reminder.id);
    made.divider = new RowDivider(m_list);
    fill(made, reminder);
    return made;
}

void RemindersPage::fill(Row& row, const CustomReminder& reminder)
{
    row.reminder = reminder;
    row.row->setTitle(reminder.title);
    // The bound it returns is ignored here; sync recomputes it for every row afterwards.
    showNext(row, m_model.now(), m_model.timeZone());
    // A repeat symbol for a repeating reminder, a bell for a one-off.
    row.row->tile()->setSymbol(
        reminder.repeatDays > 0 ? QStringLiteral("repeat") : QStringLiteral("bell.fill"), TileColors::yellow);
    // Names carry the title so the many Edit and Delete buttons can be told apart.
    row.edit->setAccessibleName(tr("Edit ") + reminder.title);
    row.remove->setAccessibleName(tr("Delete ") + reminder.title);
}

} // namespace vantorel
