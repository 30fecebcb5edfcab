/*
 * Builds one access row for either the calendars or the reminders and keeps it current from the
 * CalendarService it is given. The constructor creates every trailing control at once, then
 * connects the service's permission, request and calendar signals to update. Each update
 * recomputes the subtitle and shows at most one state control. A press on Allow goes through
 * request to the static coroutine run, which awaits the service's request and then the caller's
 * refresh. Open Settings reports its result to the failure line under the texts, and update clears
 * that line whenever the button is hidden.
 */
#include "dashboard/CalendarPermissionRow.h"

#include "dashboard/DashboardTexts.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/SettingsTexts.h"
#include "sources/CalendarService.h"
#include "ui/KitLook.h"
#include "ui/PillButton.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace vantorel {

namespace {

const QColor red(0xff, 0x3b, 0x30);
const QColor orange(0xff, 0x95, 0x00);

// Named after the desktop's application where it has one: a row must not name an application that
// does not exist.
bool hasApplication(CalendarService* calendar, bool reminders)
{
    // False without a service, so the title and names fall back to the general wording.
    return calendar && calendar->offersApplication(reminders);
}

// The desktop's names as the service has them; without a service, the general words.
DesktopNames namesOf(const CalendarService* calendar)
{
    return calendar ? calendar->desktop() : DesktopNames(DesktopNames::Desktop::other);
}

} // namespace

CalendarPermissionRow::CalendarPermissionRow(
    CalendarService* calendar, bool reminders, bool inset, Refresh onRefresh, QWidget* parent)
    : SetupRow(reminders ? QStringLiteral("checklist") : QStringLiteral("calendar"), reminders ? orange : red,
        SettingsTexts::accessTitle(namesOf(calendar), reminders, hasApplication(calendar, reminders)), std::nullopt, inset, new QWidget,
        parent)
    , m_calendar(calendar)
    , m_reminders(reminders)
    , m_onRefresh(std::move(onRefresh))
    , m_request(new QPushButton(trailing()))
    , m_settings(new QPushButton(tr("Open Settings"), trailing()))
    , m_progress(new QProgressBar(trailing()))
    , m_checkmark(new QLabel(trailing()))
    , m_nothing(new QLabel(trailing()))
    , m_settingsFailure(new HandoffFailureLine(QStringLiteral("settingsFailure")))
{
    // Every object name below is built from kind, so the two rows stay distinct, e.g.
    // "allow-reminders-access" beside "allow-calendar-access".
    const QString kind = reminders ? QStringLiteral("reminders") : QStringLiteral("calendar");
    setObjectName(kind + QStringLiteral("-permission"));
    const QString name = SettingsTexts::accessName(namesOf(calendar), reminders, hasApplication(calendar, reminders));

    // All trailing controls share this one layout, and update decides which of them is visible.
    auto* controls = new QHBoxLayout(trailing());
    controls->setContentsMargins(0, 0, 0, 0);

    m_request->setText(tr("Allow"));
    m_request->setObjectName(QStringLiteral("allow-") + kind + QStringLiteral("-access"));
    m_request->setAccessibleName(tr("Allow full access to ") + name);
    PillButton::apply(m_request);
    controls->addWidget(m_request);

    m_settings->setObjectName(QStringLiteral("open-") + kind + QStringLiteral("-settings"));
    m_settings->setAccessibleName(tr("Open ") + name + tr(" privacy settings"));
    PillButton::apply(m_settings);
    controls->addWidget(m_settings);

    // A busy indicator, small as a control of the small size.
    m_progress->setObjectName(QStringLiteral("requesting"));
    // A range of 0 to 0 makes the bar indeterminate: it animates without any value.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(40, 8);
    m_progress->setAccessibleName(tr("Requesting ") + name + tr(" access"));
    controls->addWidget(m_progress);

    m_checkmark->setObjectName(QStringLiteral("connected"));
    m_checkmark->setAccessibleName(name + tr(" connected"));
    KitLook::makeStateSymbol(m_checkmark, KitLook::State::success);
    Symbol::attach(m_checkmark, QStringLiteral("checkmark.circle.fill"), 22);
    controls->addWidget(m_checkmark);

    // Access, and nothing to read: no success to show.
    m_nothing->setObjectName(QStringLiteral("nothingToRead"));
    m_nothing->setAccessibleName(name + tr(": nothing to read yet"));
    KitLook::makeStateSymbol(m_nothing, KitLook::State::caution);
    Symbol::attach(m_nothing, QStringLiteral("exclamationmark.circle"), 22);
    controls->addWidget(m_nothing);

    connect(m_request, &QPushButton::clicked, this, &CalendarPermissionRow::request);
    addBelowTexts(m_settingsFailure);
    m_settingsFailure->clearWhenLeaving(this);
    connect(m_settings, &QPushButton::clicked, this, [this] {
        // Without a service the press does nothing; otherwise whatever openPrivacy returns is
        // handed to the failure line.
        if (m_calendar) m_settingsFailure->report(m_calendar->openPrivacy(m_reminders));
    });
    // Both kinds' signals are watched because a request on the other row also changes whether this
    // row's Allow is enabled.
    for (auto signal :
        { &CalendarService::calendarPermissionChanged, &CalendarService::remindersPermissionChanged,
            &CalendarService::requestingCalendarsChanged, &CalendarService::requestingRemindersChanged,
            &CalendarService::calendarsChanged })
        connect(calendar, signal, this, &CalendarPermissionRow::update);
    // Draws the first state before any signal arrives.
    update();
}

QString CalendarPermissionRow::detail(const DesktopNames& desktop, CalendarPermission permission, bool reminders)
{
    switch (permission) {
    case CalendarPermission::notRequested:
        // Only the calendars sentence takes the desktop's names; the reminders sentence is fixed.
        return reminders ? tr("Alerts for due items in your lists.") : SettingsTexts::calendarsNotRequested(desktop);
    case CalendarPermission::allowed:
        return SettingsTexts::connected(desktop, {}, reminders);
    case CalendarPermission::denied:
        // A denied state has no sentence of its own here and uses the service's wording below.
        break;
    }
    // The same sentence for both kinds, as the service words it.
    return description(permission).value_or(QString());
}

void CalendarPermissionRow::update()
{
    if (!m_calendar) return;
    const CalendarPermission state
        = m_reminders ? m_calendar->remindersPermission() : m_calendar->calendarPermission();
    // own follows this row's request only; any is true while either kind is requesting and only
    // gates Allow.
    const bool own = m_reminders ? m_calendar->requestingReminders() : m_calendar->requestingCalendars();
    const bool any = m_calendar->requestingCalendars() || m_calendar->requestingReminders();
    // With access it says what each store holds.
    const bool allowed = state == CalendarPermission::allowed;
    // The sentence may name files and folders: however long, they wrap.
    setSubtitle(DashboardTexts::wrappable(allowed
            ? SettingsTexts::connected(m_calendar->desktop(), m_calendar->reach(m_reminders), m_reminders)
            : detail(m_calendar->desktop(), state, m_reminders)));
    // Separates granted access with something to read (checkmark) from granted access with nothing
    // to read (caution mark).
    const bool reads = allowed && m_calendar->readsAny(m_reminders);

    // While this row's own request runs, only the progress bar shows; otherwise the state picks
    // the control: notRequested gives Allow, denied gives Open Settings, allowed gives the
    // checkmark or the caution mark.
    const bool asks = !own && state == CalendarPermission::notRequested;
    const bool settings = !own && state == CalendarPermission::denied;
    m_progress->setVisible(own);
    m_request->setVisible(asks);
    m_settings->setVisible(settings);
    // The sentence belongs to the button: it goes with it.
    if (!settings) m_settingsFailure->report(std::nullopt);
    m_checkmark->setVisible(!own && reads);
    m_nothing->setVisible(!own && allowed && !reads);

    // A request on either row blocks both buttons; the other row keeps its (greyed) button.
    m_request->setEnabled(!any);
    // The tooltip depends only on the kind, yet it is set again on every update.
    m_settings->setToolTip(SettingsTexts::deniedHelp(m_reminders));
}

void CalendarPermissionRow::request()
{
    // Ignores a press while either kind is requesting, in line with the disabled button, so a
    // press that races the signal starts no second request.
    if (!m_calendar || m_calendar->requestingCalendars() || m_calendar->requestingReminders()) return;
    // The returned task is not awaited here; the coroutine carries on by itself with its own
    // copies of the arguments.
    run(m_calendar, m_reminders, m_onRefresh);
}

QCoro::Task<> CalendarPermissionRow::run(
    QPointer<CalendarService> calendar, bool reminders, Refresh onRefresh)
{
    // Holds its own copies: the row may go while the request runs.
    if (reminders)
        co_await calendar->requestReminders();
    else
        co_await calendar->requestCalendars();
    // Runs only once the request has finished, and only when a refresh was handed in.
    if (onRefresh) co_await onRefresh();
}

} // namespace vantorel
