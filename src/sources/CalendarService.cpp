#include "sources/CalendarService.h"
#include "sources/SourcesLog.h"

#include "platform/DesktopNames.h"
#include "engine/ConferenceLinks.h"
#include "engine/Text.h"
#include "platform/LinkDetector.h"
#include "platform/UserDefaults.h"
#include "platform/SettingsKeys.h"

#include <QCollator>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace vantorel {

namespace {

constexpr double eventLookBack = 600;
constexpr double lookAhead = 604'800;

QString internetAccountsText(const DesktopNames& desktop)
{
    return QStringLiteral("Could not open ") + desktop.onlineAccountsPanel() + QStringLiteral(". Open ")
        + desktop.onlineAccounts() + QStringLiteral(" to add your calendar account.");
}

bool readable(CalendarStore* store, CalendarEntityType type)
{
    return store->authorizationStatus(type) == CalendarAuthorizationStatus::fullAccess;
}

QSet<QString> excludedCalendars(const UserDefaults& defaults)
{
    QSet<QString> out;
    for (const QVariant& v : defaults.value(UserSettings::excludedCalendars)) {
        if (v.typeId() != QMetaType::QString) return {}; // a list of anything but text counts as missing
        out.insert(v.toString());
    }
    return out;
}


std::optional<QString> attendance(const CalendarStoreEvent& e)
{
    if (e->organizerIsCurrentUser) return QStringLiteral("organizer");
    if (e->currentUserAttendeeStatuses.isEmpty()) return std::nullopt;
    switch (e->currentUserAttendeeStatuses.first()) {
    case ParticipantStatus::pending:
        return QStringLiteral("pending");
    case ParticipantStatus::accepted:
        return QStringLiteral("accepted");
    case ParticipantStatus::declined:
        return QStringLiteral("declined");
    case ParticipantStatus::tentative:
        return QStringLiteral("tentative");
    case ParticipantStatus::delegated:
        return QStringLiteral("delegated");
    case ParticipantStatus::unknown:
    case ParticipantStatus::completed:
    case ParticipantStatus::inProcess:
        break;
    }
    return std::nullopt;
}

QString availability(EventAvailability value)
{
    return value == EventAvailability::free ? QStringLiteral("free") : QStringLiteral("busy");
}

// Account and title joined, compared as the user's locale orders names: case-insensitive,
// digit runs as numbers.
void sortChoices(QList<CalendarChoice>& choices)
{
    // The C locale compares code points only (no numeric runs): order as English does then.
    const QLocale system = QLocale::system();
    QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(choices.begin(), choices.end(), [&](const CalendarChoice& a, const CalendarChoice& b) {
        return collator.compare(a.accountName + a.title, b.accountName + b.title) < 0;
    });
}

// What a hand-off says when the desktop has no application for it.
QString noApplication()
{
    return QStringLiteral("No application was found for it.");
}

std::vector<CalendarServiceStore> one(std::unique_ptr<CalendarStore> store)
{
    std::vector<CalendarServiceStore> stores;
    stores.push_back({ std::move(store), QStringLiteral("the calendar folder") });
    return stores;
}

} // namespace

CalendarService::CalendarService(std::unique_ptr<CalendarStore> store, std::unique_ptr<SystemHandoff> handoff,
    const UserDefaults& defaults, const Clock& clock, DesktopNames desktop, QObject* parent)
    : CalendarService(one(std::move(store)), std::move(handoff), defaults, clock, desktop, parent)
{
}

CalendarService::CalendarService(std::vector<CalendarServiceStore> stores, std::unique_ptr<SystemHandoff> handoff,
    const UserDefaults& defaults, const Clock& clock, DesktopNames desktop, QObject* parent)
    : QObject(parent)
    , m_stores(std::move(stores))
    , m_handoff(std::move(handoff))
    , m_defaults(defaults)
    , m_clock(clock)
    , m_desktop(desktop)
{
    m_calendarPermission = vantorel::calendarPermission(authorizationStatus(CalendarEntityType::event));
    m_remindersPermission = vantorel::calendarPermission(authorizationStatus(CalendarEntityType::reminder));
    for (const CalendarServiceStore& s : m_stores)
        connect(s.store.get(), &CalendarStore::changed, this, &CalendarService::storeChanged);
}

CalendarAuthorizationStatus CalendarService::authorizationStatus(CalendarEntityType type) const
{
    // Full access from any store; else a store still to be asked; else the first store's answer.
    std::optional<CalendarAuthorizationStatus> first;
    bool undetermined = false;
    for (const CalendarServiceStore& s : m_stores) {
        const CalendarAuthorizationStatus status = s.store->authorizationStatus(type);
        if (status == CalendarAuthorizationStatus::fullAccess) return status;
        undetermined = undetermined || status == CalendarAuthorizationStatus::notDetermined;
        if (!first) first = status;
    }
    if (undetermined) return CalendarAuthorizationStatus::notDetermined;
    return first.value_or(CalendarAuthorizationStatus::denied);
}

CalendarStore* CalendarService::ownerOf(const std::optional<QString>& calendarIdentifier) const
{
    if (m_stores.size() == 1) return m_stores.front().store.get();
    return calendarIdentifier ? m_owners.value(*calendarIdentifier) : nullptr;
}

CalendarService::~CalendarService() = default;

TimePoint CalendarService::now() const
{
    return m_clock.now();
}

QTimeZone CalendarService::timeZone() const
{
    return m_zone.value_or(QTimeZone::systemTimeZone());
}

bool CalendarService::calendarAccess() const
{
    return authorizationStatus(CalendarEntityType::event) == CalendarAuthorizationStatus::fullAccess;
}

bool CalendarService::remindersAccess() const
{
    return authorizationStatus(CalendarEntityType::reminder) == CalendarAuthorizationStatus::fullAccess;
}

void CalendarService::updatePermissions()
{
    m_calendarPermission = vantorel::calendarPermission(authorizationStatus(CalendarEntityType::event));
    emit calendarPermissionChanged();
    m_remindersPermission = vantorel::calendarPermission(authorizationStatus(CalendarEntityType::reminder));
    emit remindersPermissionChanged();
}

std::optional<QString> CalendarService::calendarFolder() const
{
    for (const CalendarServiceStore& s : m_stores)
        if (auto folder = s.store->folder()) return folder;
    return std::nullopt;
}

void CalendarService::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    emit errorChanged();
}

void CalendarService::setHandoffStatus(const QString& status)
{
    m_handoffStatus = status;
    emit handoffStatusChanged();
}

QCoro::Task<> CalendarService::requestCalendars()
{
    return requestAccess(CalendarEntityType::event);
}

QCoro::Task<> CalendarService::requestReminders()
{
    return requestAccess(CalendarEntityType::reminder);
}

QCoro::Task<> CalendarService::requestAccess(CalendarEntityType type)
{
    if (m_requestingCalendars || m_requestingReminders) co_return;
    const bool reminders = type == CalendarEntityType::reminder;
    auto setFlag = [this, reminders](bool value) {
        if (reminders) {
            m_requestingReminders = value;
            emit requestingRemindersChanged();
        } else {
            m_requestingCalendars = value;
            emit requestingCalendarsChanged();
        }
    };
    QPointer<CalendarService> self(this);
    setFlag(true);
    setError(std::nullopt);

    // Every store is asked; one that grants access is enough.
    bool granted = false;
    std::optional<QString> failure;
    QStringList refused;
    for (size_t i = 0; i < m_stores.size(); ++i) {
        CalendarStore* store = m_stores[i].store.get();
        const CalendarAccessResult answer = co_await store->requestFullAccess(type);
        if (!self) co_return;
        granted = granted || answer.granted;
        if (!answer.granted) refused.append(m_stores[i].name);
        if (answer.error && !failure) failure = answer.error;
    }
    if (!granted && failure)
        setError(*failure);
    else if (!granted)
        setError((reminders ? QStringLiteral("Reminders access was not allowed. Check that ")
                            : QStringLiteral("Calendar access was not allowed. Check that "))
            + refused.join(QStringLiteral(" or ")) + QStringLiteral(" can be read."));

    co_await refresh();
    if (!self) co_return;
    setFlag(false);
}

std::optional<QString> CalendarService::openPrivacy(bool reminders)
{
    const auto opened = m_handoff->openSettings(
        reminders ? SystemHandoff::Settings::remindersPrivacy : SystemHandoff::Settings::calendarPrivacy);
    if (opened) return std::nullopt;
    // Expected where the desktop has no such page. The row already says access is off; this
    // names the stores that refuse it, which is where the way on lies.
    qCInfo(sourcesLog) << "Privacy settings not opened:" << opened.error();
    const CalendarEntityType type = reminders ? CalendarEntityType::reminder : CalendarEntityType::event;
    QStringList refusing;
    for (const CalendarServiceStore& s : m_stores)
        if (!readable(s.store.get(), type))
            refusing.append((reminders ? QStringLiteral("the task lists in ") : QString()) + s.name);
    const QString none = QStringLiteral("There are no privacy settings to open here.");
    if (refusing.isEmpty()) return none;
    return none + QStringLiteral(" Check that ") + refusing.join(QStringLiteral(" or ")) + QStringLiteral(" can be read.");
}

std::optional<TimePoint> CalendarService::reminderDueDate(
    const DueDateComponents& components, qint64 allDayHour, const QTimeZone& zone)
{
    const QTime time = components.time.value_or(QTime(int(std::clamp<qint64>(allDayHour, 0, 23)), 0, 0));
    return TimePoints::wallTime(components.date, time, components.timeZone.value_or(zone));
}

// The meeting links of an event, from the location and the notes (joined with a blank) and the
// event's own link. The answer depends only on these and the two settings, so answers of the
// last refresh are reused: a week of a repeating event, or an unchanged calendar, is searched once.
// An event whose store names its content's revision is known by its item and revision, so that
// its texts are not compared again.
QList<Url> CalendarService::meetingURLs(
    const CalendarStoreEvent& e, const OccurrenceSettings& settings, const LinkAnswers& earlier, LinkAnswers& used)
{
    LinkSource source;
    if (e->revision != 0) {
        source.item = e->calendarItemIdentifier;
        source.revision = e->revision;
    } else {
        source.direct = e->url ? std::optional(e->url->text()) : std::nullopt;
        source.location = e->location;
        source.notes = e->notes;
    }
    source.domains = settings.domains;
    source.patterns = settings.patterns;
    if (auto it = used.constFind(source); it != used.constEnd()) return *it;
    if (auto it = earlier.constFind(source); it != earlier.constEnd())
        return used.insert(std::move(source), *it).value();
    QStringList text;
    if (e->location) text.append(*e->location);
    if (e->notes) text.append(e->notes->text());
    QList<Url> links = ConferenceLinks::allURLs(e->url, text.join(u' '),
        ConferenceLinks::customDomains(source.domains), ConferenceLinks::customPatterns(source.patterns),
        &LinkDetector::links);
    used.insert(std::move(source), links);
    return links;
}

CalendarService::OccurrenceSettings CalendarService::occurrenceSettings() const
{
    return {
        .allDayEventHour = m_defaults.value(UserSettings::allDayEventHour),
        .allDayReminderHour = m_defaults.value(UserSettings::allDayReminderHour),
        .domains = m_defaults.value(UserSettings::customMeetingDomains),
        .patterns = m_defaults.value(UserSettings::customMeetingPatterns),
    };
}

bool CalendarService::StoreAnswers::same(const StoreAnswers& other) const
{
    auto sameList = [](const QList<CalendarStoreEvent>& a, const QList<CalendarStoreEvent>& b) {
        return a.isSharedWith(b) || (a.isEmpty() && b.isEmpty());
    };
    return zone == other.zone && settings == other.settings && eventsReadable == other.eventsReadable
        && remindersReadable == other.remindersReadable && reminders == other.reminders
        && std::equal(events.cbegin(), events.cend(), other.events.cbegin(), other.events.cend(), sameList);
}

AlertOccurrence CalendarService::occurrence(const CalendarStoreEvent& e, const QTimeZone& zone,
    const OccurrenceSettings& settings, const LinkAnswers& earlier, LinkAnswers& links)
{
    AlertOccurrence o;
    // The prefix is kept as it is, whatever the calendar's kind: the stored delivery ledger and
    // the stored per-event overrides hold identifiers that begin with it.
    o.id = QStringLiteral("apple:") + e->eventIdentifier.value_or(e->calendarItemIdentifier);
    o.title = e->title.value_or(QStringLiteral("Calendar event"));
    o.date = *e->startDate;
    if (e->isAllDay) {
        const int hour = int(std::clamp<qint64>(settings.allDayEventHour, 0, 23));
        o.date = TimePoints::wallTime(TimePoints::localDate(*e->startDate, zone), QTime(hour, 0), zone)
                     .value_or(*e->startDate);
    }
    // An event written without a length (no end, or an end at its start) has no end of its own:
    // taken as ending at its start, it would have ended as it came due, and never alert.
    if (e->endDate && !(e->startDate && *e->endDate <= *e->startDate)) o.endDate = e->endDate;
    const QList<Url> found = meetingURLs(e, settings, earlier, links);
    if (!found.isEmpty()) o.joinURL = found.first();
    o.joinURLs = found;
    o.source = e->calendarTitle;
    o.calendarID = e->calendarIdentifier;
    o.isAllDay = e->isAllDay;
    o.attendance = attendance(e);
    o.availability = availability(e->availability);
    o.location = e->location;
    o.notes = e->notes;
    o.hasAlarms = e->hasAlarms;
    // The ledger knows the meeting by it under another file name or in another calendar.
    o.uid = e->uid;
    return o;
}

std::optional<AlertOccurrence> CalendarService::occurrence(
    const CalendarStoreReminder& r, const QTimeZone& zone, const OccurrenceSettings& settings)
{
    if (!r.dueDateComponents) return std::nullopt;
    const auto due = reminderDueDate(*r.dueDateComponents, settings.allDayReminderHour, zone);
    if (!due) return std::nullopt;
    AlertOccurrence o;
    o.id = QStringLiteral("reminder:") + r.calendarItemIdentifier;
    o.title = r.title;
    o.date = *due;
    o.source = r.calendarTitle + QStringLiteral(" · Reminders");
    o.calendarID = r.calendarIdentifier;
    o.isAllDay = !r.dueDateComponents->time.has_value();
    o.location = r.location;
    o.notes = r.notes;
    // The ledger knows the to-do by it under another file name or in another list.
    o.uid = r.uid;
    return o;
}

QCoro::Task<> CalendarService::refresh()
{
    QPointer<CalendarService> self(this);
    const qint64 generation = ++m_refreshGeneration;
    updatePermissions();
    const TimePoint start = now();
    const TimePoint end = start + lookAhead;
    const QTimeZone zone = timeZone();
    Listing listing { .excluded = excludedCalendars(m_defaults) };
    const QStringList notices = storeNotices();

    if (calendarAccess() || remindersAccess()) {
        co_await prepareStores(start, end, zone);
        if (!self) co_return;
    }
    StoreAnswers answers;
    answers.zone = zone.id();
    answers.settings = occurrenceSettings();
    if (calendarAccess()) {
        answers.events = co_await readEvents(start, end, zone, listing);
        if (!self) co_return;
    }
    if (remindersAccess()) {
        answers.reminders = co_await readReminders(start, end, zone, listing);
        if (!self) co_return;
    }
    if (generation != m_refreshGeneration)
        co_return; // a newer refresh started meanwhile and publishes its own results

    m_owners = std::move(listing.owners);
    publishStoreNotice(notices);
    updatePermissions();
    const bool events = calendarAccess();
    const bool reminders = remindersAccess();
    publishCalendars(listing.choices, events, reminders);
    answers.eventsReadable = events;
    answers.remindersReadable = reminders;
    // The same answers as last time make the same occurrences: a calendar that did not change
    // costs a refresh next to nothing.
    if (!m_answers || !answers.same(*m_answers)) {
        Made made = co_await makeOccurrences(answers, zone);
        if (!self || generation != m_refreshGeneration)
            co_return; // a newer refresh publishes, made from what it read
        publishOccurrences(std::move(made));
    }
    // Refreshed only now: whoever asks meanwhile (the model's tick, while the occurrences are
    // made on a worker) would take the list before this read for what the calendars hold, and
    // let go of waiting alerts whose events it does not list yet.
    m_hasRefreshed = true;
    m_answers = std::move(answers);
    emit occurrencesChanged();
}

// The calendars of one store that are switched on; a calendar whose identifier another
// store already gave is left out, so that identifiers stay unique.
QStringList CalendarService::Listing::keep(CalendarStore* store, CalendarEntityType type)
{
    QStringList kept;
    for (const CalendarStoreCalendar& c : store->calendars(type)) {
        if (owners.contains(c.identifier)) continue;
        owners.insert(c.identifier, store);
        choices.append({ c.identifier, c.title, type == CalendarEntityType::reminder, c.sourceTitle,
            c.isSubscribed, c.unreadableReason, c.skippedFiles });
        if (!excluded.contains(c.identifier)) kept.append(c.identifier);
    }
    return kept;
}

// The store reads what changed elsewhere meanwhile; what follows answers at once.
QCoro::Task<> CalendarService::prepareStores(TimePoint start, TimePoint end, QTimeZone zone)
{
    QPointer<CalendarService> self(this);
    for (const CalendarServiceStore& s : m_stores) {
        co_await s.store->prepareEvents(start - eventLookBack, end, zone);
        if (!self) co_return;
    }
}

QCoro::Task<QList<QList<CalendarStoreEvent>>> CalendarService::readEvents(
    TimePoint start, TimePoint end, QTimeZone zone, Listing& listing)
{
    QPointer<CalendarService> self(this);
    QList<QList<CalendarStoreEvent>> events;
    for (const CalendarServiceStore& s : m_stores) {
        if (!readable(s.store.get(), CalendarEntityType::event)) continue;
        const QStringList kept = listing.keep(s.store.get(), CalendarEntityType::event);
        if (kept.isEmpty()) continue;
        events.append(co_await s.store->eventsElsewhere(start - eventLookBack, end, kept, zone));
        if (!self) co_return events;
    }
    co_return events;
}

QCoro::Task<QList<QList<CalendarStoreReminder>>> CalendarService::readReminders(
    TimePoint start, TimePoint end, QTimeZone zone, Listing& listing)
{
    QPointer<CalendarService> self(this);
    QList<QList<CalendarStoreReminder>> reminders;
    const TimePoint dayStart
        = TimePoints::wallTime(TimePoints::localDate(start, zone), QTime(0, 0), zone).value_or(start);
    for (const CalendarServiceStore& s : m_stores) {
        if (!readable(s.store.get(), CalendarEntityType::reminder)) continue;
        const QStringList kept = listing.keep(s.store.get(), CalendarEntityType::reminder);
        if (kept.isEmpty()) continue;
        reminders.append(co_await s.store->incompleteReminders(dayStart - 86'400, end, kept, zone));
        if (!self) co_return reminders;
    }
    co_return reminders;
}

void CalendarService::publishStoreNotice(const QStringList& notices)
{
    const std::optional<QString> notice
        = notices.isEmpty() ? std::nullopt : std::optional<QString>(notices.join(u' '));
    if (notice != m_storeNotice) {
        m_storeNotice = notice;
        emit storeNoticeChanged();
    }
}

void CalendarService::publishCalendars(const QList<CalendarChoice>& choices, bool events, bool reminders)
{
    QList<CalendarChoice> published;
    for (const CalendarChoice& c : choices) {
        if (c.isReminder ? reminders : events) published.append(c);
    }
    sortChoices(published);
    m_calendars = published;
    emit calendarsChanged();
}

// Made on a worker: tens of thousands of events take the main thread for seconds.
QFuture<CalendarService::Made> CalendarService::makeOccurrences(const StoreAnswers& answers, const QTimeZone& zone)
{
    auto promise = std::make_shared<QPromise<Made>>();
    QFuture<Made> future = promise->future();
    promise->start();
    m_workers.start([promise, answers, zone, earlier = m_answers, before = m_made] {
        promise->addResult(occurrencesOf(answers, zone, earlier, before));
        promise->finish();
    });
    return future;
}

void CalendarService::publishOccurrences(Made made)
{
    // A read that found nothing new keeps the list its readers already hold: they see the
    // same list and need not look at it again.
    const bool unchanged = made.occurrences.size() == m_occurrences.size()
        && std::all_of(made.former.cbegin(), made.former.cend(),
            [i = qsizetype(0)](qsizetype was) mutable { return was == i++; });
    if (unchanged) {
        made.occurrences = m_occurrences;
    } else {
        m_formerList = m_occurrences.isEmpty() ? nullptr : m_occurrences.constData();
        m_former = made.former;
        m_occurrences = made.occurrences;
        // Said for whoever times how soon a list reaches the user (QT_LOGGING_RULES).
        qCDebug(sourcesLog, "Published %lld occurrences", qlonglong(m_occurrences.size()));
    }
    // The lists before are let go on a worker: freeing them takes the main thread milliseconds.
    m_workers.start([old = std::exchange(m_made, std::move(made))]() mutable { old = {}; });
}

// A store that cannot be read is told about while another one can (a store not set up yet is
// not: a calendar folder nobody made is no fault).
QStringList CalendarService::storeNotices() const
{
    QStringList notices;
    if (m_stores.size() < 2 || !(calendarAccess() || remindersAccess())) return notices;
    for (const CalendarServiceStore& s : m_stores) {
        const CalendarAuthorizationStatus status = s.store->authorizationStatus(CalendarEntityType::event);
        if (status == CalendarAuthorizationStatus::fullAccess || status == CalendarAuthorizationStatus::notDetermined)
            continue;
        QString sentence = s.name + QStringLiteral(" could not be read");
        sentence[0] = sentence[0].toUpper();
        const auto reason = s.store->unavailableReason();
        notices.append(sentence + (reason && !reason->isEmpty() ? QStringLiteral(": ") + *reason : QString()) + u'.');
    }
    return notices;
}

// The occurrences of what the stores answered: cancelled and declined events and those without a
// start left out. An event that the same list gave before, unchanged, keeps the occurrence made of
// it then; it is looked for where the one before it was found, then just after, and only then by
// identifier and start.
CalendarService::Made CalendarService::occurrencesOf(
    const StoreAnswers& answers, const QTimeZone& zone, const std::optional<StoreAnswers>& earlier, const Made& before)
{
    Made made;
    // Room for all at once: the list is kept until the next change, growing room included.
    qsizetype room = 0;
    if (answers.eventsReadable)
        for (const QList<CalendarStoreEvent>& list : std::as_const(answers.events))
            room += list.size();
    if (answers.remindersReadable)
        for (const QList<CalendarStoreReminder>& list : std::as_const(answers.reminders))
            room += list.size();
    made.occurrences.reserve(room);
    made.former.reserve(room);
    // Occurrences depend on the event, the zone and the settings only.
    const bool reuse = earlier && earlier->eventsReadable && earlier->zone == answers.zone
        && earlier->settings == answers.settings && earlier->events.size() == answers.events.size()
        && before.ofEvent.size() == earlier->events.size();
    if (answers.eventsReadable) {
        for (qsizetype l = 0; l < answers.events.size(); ++l) {
            const QList<CalendarStoreEvent>& list = answers.events[l];
            static const QList<CalendarStoreEvent> none;
            static const QList<qsizetype> noneMade;
            const QList<CalendarStoreEvent>& was = reuse ? earlier->events[l] : none;
            const QList<qsizetype>& wasMade = reuse ? before.ofEvent[l] : noneMade;
            const qsizetype count = was.size() == wasMade.size() ? was.size() : 0;
            std::vector<bool> taken;
            QMultiHash<std::pair<QString, TimePoint>, qsizetype> byKey;
            qsizetype next = 0;
            QList<qsizetype> ofEvent(list.size(), -1);
            for (qsizetype i = 0; i < list.size(); ++i) {
                const CalendarStoreEvent& e = list[i];
                if (e->status == EventStatus::cancelled
                    || e->currentUserAttendeeStatuses.contains(ParticipantStatus::declined) || !e->startDate)
                    continue;
                qsizetype found = -1;
                if (count > 0) {
                    if (taken.empty()) taken.resize(size_t(count), false);
                    for (const qsizetype guess : { next, next + 1 })
                        if (guess < count && !taken[size_t(guess)] && wasMade[guess] >= 0 && was[guess] == e) {
                            found = guess;
                            break;
                        }
                    if (found < 0) {
                        if (byKey.isEmpty()) { // indexed once, at the first event not found where it was
                            byKey.reserve(count);
                            for (qsizetype j = 0; j < count; ++j)
                                if (wasMade[j] >= 0) byKey.insert({ was[j]->calendarItemIdentifier, *was[j]->startDate }, j);
                        }
                        const auto [first, last] = byKey.equal_range({ e->calendarItemIdentifier, *e->startDate });
                        for (auto it = first; it != last && found < 0; ++it)
                            if (!taken[size_t(*it)] && was[*it] == e) found = *it;
                    }
                }
                ofEvent[i] = made.occurrences.size();
                if (found >= 0) {
                    taken[size_t(found)] = true;
                    next = found + 1;
                    made.occurrences.append(before.occurrences[wasMade[found]]);
                    made.former.append(wasMade[found]);
                } else {
                    made.occurrences.append(occurrence(e, zone, answers.settings, before.links, made.links));
                    made.former.append(-1);
                }
            }
            made.ofEvent.append(std::move(ofEvent));
        }
    }
    made.eventCount = made.occurrences.size();
    if (answers.remindersReadable) {
        // Few: made anew, and the same as before where equal to the one in the same place.
        const qsizetype offsetBefore = before.eventCount;
        qsizetype r = 0;
        for (const QList<CalendarStoreReminder>& list : std::as_const(answers.reminders))
            for (const CalendarStoreReminder& reminder : list)
                if (auto o = occurrence(reminder, zone, answers.settings)) {
                    const qsizetype at = offsetBefore + r++;
                    const bool same = at < before.occurrences.size() && before.occurrences[at] == *o;
                    made.occurrences.append(std::move(*o));
                    made.former.append(same ? at : -1);
                }
    }
    return made;
}

QCoro::Task<bool> CalendarService::completeReminder(AlertOccurrence o)
{
    QPointer<CalendarService> self(this);
    const QString gone
        = QString::fromUtf8("This reminder is no longer available. Refresh your calendars and try again.");
    setError(std::nullopt);
    if (!remindersAccess()) {
        updatePermissions();
        setError(QString::fromUtf8("Allow access to the task lists before marking a reminder complete."));
        co_return false;
    }
    const QString original = o.originalID();
    if (!original.startsWith(QLatin1String("reminder:"))) {
        setError(gone);
        co_return false;
    }
    const QString identifier = original.mid(9);
    CalendarStore* store = ownerOf(o.calendarID);
    const auto reminder = store ? store->reminder(identifier) : std::nullopt;
    if (!reminder) {
        setError(gone);
        co_return false;
    }
    if (!reminder->calendarAllowsContentModifications) {
        setError(QString::fromUtf8("This reminder list is read-only."));
        co_return false;
    }
    if (reminder->isCompleted) {
        co_await refresh();
        co_return true;
    }
    const bool same = o.calendarID && *o.calendarID == reminder->calendarIdentifier
        && reminder->dueDateComponents
        && reminderDueDate(*reminder->dueDateComponents, m_defaults.value(UserSettings::allDayReminderHour), timeZone()) == o.eventDate();
    if (!same) {
        co_await refresh();
        if (self)
            setError(
                QString::fromUtf8("This reminder changed since you opened it. Refresh and select its current "
                                  "occurrence before completing it."));
        co_return false;
    }
    const auto saved = store->saveCompletedReminder(identifier, now());
    if (!saved) {
        setError(QString::fromUtf8("Could not complete the reminder: ") + saved.error());
        co_return false;
    }
    co_await refresh();
    co_return true;
}

std::optional<QString> CalendarService::openInternetAccounts()
{
    const auto opened = m_handoff->openSettings(SystemHandoff::Settings::onlineAccounts);
    if (opened) return std::nullopt;
    qCWarning(sourcesLog) << "Online accounts settings not opened:" << opened.error();
    return internetAccountsText(m_desktop);
}

bool CalendarService::offersApplication(bool reminders) const
{
    return m_handoff
        ->applicationFor(reminders ? SystemHandoff::Application::tasks : SystemHandoff::Application::calendar)
        .has_value();
}

bool CalendarService::offersImport() const
{
    const auto application = m_handoff->applicationFor(SystemHandoff::Application::calendar);
    return application && m_handoff->opens(*application, QUrl::fromLocalFile(QStringLiteral("/calendar.ics")));
}

QList<CalendarService::StoreReach> CalendarService::reach(bool reminders) const
{
    const CalendarEntityType type = reminders ? CalendarEntityType::reminder : CalendarEntityType::event;
    QList<StoreReach> out;
    for (const CalendarServiceStore& s : m_stores) {
        StoreReach r { s.name, s.store->folder().has_value() };
        const CalendarAuthorizationStatus status = s.store->authorizationStatus(type);
        if (status == CalendarAuthorizationStatus::fullAccess)
            r.state = s.store->isPresent() ? StoreReach::State::present : StoreReach::State::absent;
        else if (status != CalendarAuthorizationStatus::notDetermined) {
            r.state = StoreReach::State::unreadable;
            r.why = s.store->unavailableReason();
        }
        if (r.state == StoreReach::State::present) r.loose = s.store->looseFiles();
        r.unwatched = s.store->unwatchedReason();
        if (r.state == StoreReach::State::present)
            for (const CalendarChoice& c : m_calendars)
                if (c.isReminder == reminders && m_owners.value(c.id) == s.store.get())
                    ++(c.unreadableReason ? r.unreadable : r.calendars);
        out.append(r);
    }
    return out;
}

bool CalendarService::readsAny(bool reminders) const
{
    const QList<StoreReach> stores = reach(reminders);
    return std::any_of(stores.cbegin(), stores.cend(), [](const StoreReach& r) { return r.calendars > 0; });
}

std::optional<QString> CalendarService::openCalendarApplication(bool reminders)
{
    const auto application = m_handoff->applicationFor(
        reminders ? SystemHandoff::Application::tasks : SystemHandoff::Application::calendar);
    const auto opened = application ? m_handoff->openApplication(*application)
                                    : Fallible<>(std::unexpected(noApplication()));
    if (opened) return std::nullopt;
    qCWarning(sourcesLog) << "The" << (reminders ? "tasks" : "calendar") << "application not opened:" << opened.error();
    // The desktop's own reason: a general line would leave the user guessing.
    return QStringLiteral("Could not open ") + (reminders ? m_desktop.tasksApp() : m_desktop.calendarApp())
        + QStringLiteral(": ") + opened.error();
}

std::optional<QString> CalendarService::openEvent(const AlertOccurrence& occurrence)
{
    return openCalendarApplication(occurrence.originalID().startsWith(QLatin1String("reminder:")));
}

QCoro::Task<std::optional<QString>> CalendarService::openInCalendar(QUrl url)
{
    // Named before the wait: the sentence after it needs nothing of the service.
    const QString calendarApp = m_desktop.calendarApp();
    const auto application = m_handoff->applicationFor(SystemHandoff::Application::calendar);
    if (!application) co_return QStringLiteral("Could not open ") + calendarApp + QStringLiteral(": ") + noApplication();
    const QList<QUrl> urls { url }; // (a braced list inside co_await trips GCC 12)
    const auto opened = co_await m_handoff->open(urls, *application);
    if (!opened) co_return QStringLiteral("Could not open ") + calendarApp + QStringLiteral(": ") + opened.error();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CalendarService::importCalendarFile(QUrl url)
{
    QPointer<CalendarService> self(this);
    if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).suffix().toLower() != u"ics")
        co_return QString::fromUtf8("Choose an iCalendar (.ics) file.");
    const auto failure = co_await openInCalendar(url);
    if (!failure && self)
        setHandoffStatus(QStringLiteral("Finish importing in ") + m_desktop.calendarApp()
            + QStringLiteral(". Imported events appear here when ") + m_desktop.calendarApp()
            + QStringLiteral(" finishes syncing."));
    co_return failure;
}

std::optional<Url> CalendarService::subscriptionURL(const QString& text)
{
    const QString trimmed = Text::trimmed(text);
    if (trimmed.isEmpty()) return std::nullopt;
    if (std::any_of(
            trimmed.cbegin(), trimmed.cend(), [](QChar c) { return c.isSpace() || Text::isNewline(c); }))
        return std::nullopt;
    auto parts = Url::split(trimmed);
    if (!parts || !parts->scheme) return std::nullopt;
    const QString scheme = parts->scheme->toLower();
    if (scheme != u"https" && scheme != u"webcal" && scheme != u"webcals") return std::nullopt;
    if (!parts->host || parts->host->isEmpty()) return std::nullopt;
    if (parts->user || parts->password || parts->fragment) return std::nullopt;
    parts->scheme = scheme == u"webcals" ? QStringLiteral("https") : scheme;
    return Url::parse(parts->toString());
}

QCoro::Task<std::optional<QString>> CalendarService::subscribe(QString address)
{
    QPointer<CalendarService> self(this);
    const auto url = subscriptionURL(address);
    if (!url)
        co_return QString::fromUtf8("Enter a valid https://, webcal:// or webcals:// calendar address without "
                                    "a username or password.");
    if (url->scheme() == u"webcal") {
        const auto failure = co_await openInCalendar(QUrl(url->text(), QUrl::StrictMode));
        if (!failure && self)
            setHandoffStatus(QStringLiteral("Finish subscribing in ") + m_desktop.calendarApp()
                + QStringLiteral(", then return here and choose the new calendar."));
        co_return failure;
    }
    m_handoff->setClipboardText(url->text());
    if (auto failure = openCalendarApplication(false)) co_return failure;
    setHandoffStatus(QStringLiteral("Address copied. In ") + m_desktop.calendarApp()
        + QStringLiteral(" add a new calendar subscription, paste it, and subscribe. Then return here "
                         "and refresh."));
    co_return std::nullopt;
}

} // namespace vantorel
