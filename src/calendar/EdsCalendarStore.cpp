// clang-format off
#include "calendar/EdsCalendarSource.h" // the service's headers come before Qt's
#include "calendar/EdsCallbacks.h"
// clang-format on

#include "calendar/EdsCalendarStore.h"

#include "platform/PlatformLog.h"
#include "calendar/CalendarItemParser.h"
#include "calendar/CalendarRecordItems.h"
#include "calendar/ReminderCompletion.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <map>

namespace vantorel {

namespace {

using Source = EdsCalendarSource;

// The service's list of calendars; the rest of the service starts with it.
const QString registryName = QStringLiteral("org.gnome.evolution.dataserver.Sources5");

// The service's calendar factory, which runs each calendar's backend.
const QString factoryName = QStringLiteral("org.gnome.evolution.dataserver.Calendar8");

// Waits before connecting a lost calendar again: doubled from the first to the last.
constexpr int firstRetryMs = 500;
constexpr int lastRetryMs = 30'000;

// Whether this user keeps calendars or accounts in the service: its sources folder holds one.
bool hasOwnSources()
{
    const QDir sources(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/evolution/sources"));
    return !sources.entryList({ QStringLiteral("*.source") }, QDir::Files).isEmpty();
}

// Items read again at once; the rest wait for their turn.
constexpr int maximumRereads = 64;
// The events' view covers the asked window and this much on each side, so that the next
// refreshes of the day ask nothing new of the service.
constexpr double windowMarginSeconds = 86'400;

template <typename T> struct GPtr {
    T* p = nullptr;
    GPtr() = default;
    explicit GPtr(T* take)
        : p(take)
    {
    }
    GPtr(const GPtr&) = delete;
    GPtr& operator=(const GPtr&) = delete;
    ~GPtr()
    {
        if (p) eds->g_object_unref(p);
    }
    T* get() const { return p; }
    T** out() { return &p; }
};

} // namespace

struct EdsCalendarStore::Answer {
    // One item of a calendar and its instances over the calendar's span.
    struct Item {
        QString uid;
        std::shared_ptr<const CalendarItemRecord> record;
        ItemExpansion expansion;
    };
    // The items of one calendar, in the order its source holds them, each expanded over a span
    // around the window asked (the view's own margin), so that a window moved within it only
    // filters them.
    struct Calendar {
        QByteArray zone;
        double from = 0;
        double to = -1;
        std::vector<Item> items;
    };
    // What one event of the answer was made of; the record is held, so that no other record
    // can take its address.
    struct Given {
        std::shared_ptr<const CalendarItemRecord> record;
        ItemInstance instance;
        qsizetype calendar = 0; // its place in `asked`
        size_t item = 0; // its place in that calendar's items, during the answer being made
    };

    std::map<QString, Calendar> calendars; // by identifier (a node each: its address stays)
    QStringList asked;
    QStringList titles; // of each calendar asked, as the answer gave them
    QByteArray zone;
    std::vector<Given> given; // what each of `events` was made of
    QList<CalendarStoreEvent> events;

    QList<CalendarStoreEvent> make(const EdsCalendarStore& store, TimePoint start, TimePoint end,
        const QStringList& calendarIdentifiers, const QTimeZone& localZone);

private:
    static void follow(Calendar& c, const Source& s, const QTimeZone& localZone);
};

// The items of a calendar as its source holds them now: those whose record is the one expanded
// before keep their expansion, the others are expanded.
void EdsCalendarStore::Answer::follow(Calendar& c, const Source& s, const QTimeZone& localZone)
{
    auto expanded = [&](const QString& uid, const std::shared_ptr<const CalendarItemRecord>& record) {
        return Item { uid, record,
            record->isTodo ? ItemExpansion {} : record->expansion(c.from, c.to, localZone) };
    };
    // Unchanged, the source gives the same records in the same order.
    if (c.items.size() == size_t(s.items.size())) {
        auto kept = c.items.cbegin();
        auto it = s.items.cbegin();
        while (it != s.items.cend() && kept->record == *it) {
            ++it;
            ++kept;
        }
        if (it == s.items.cend()) return;
    }
    QHash<const CalendarItemRecord*, size_t> before;
    before.reserve(qsizetype(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i)
        before.insert(c.items[i].record.get(), i);
    std::vector<Item> now;
    now.reserve(size_t(s.items.size()));
    for (auto it = s.items.cbegin(); it != s.items.cend(); ++it) {
        const auto found = before.constFind(it->get());
        if (found != before.cend())
            now.push_back(std::move(c.items[*found]));
        else
            now.push_back(expanded(it.key(), *it));
    }
    c.items = std::move(now);
}

QList<CalendarStoreEvent> EdsCalendarStore::Answer::make(const EdsCalendarStore& store, TimePoint start,
    TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    const QByteArray zoneId = localZone.id();
    std::vector<Given> chosen;
    chosen.reserve(given.size());
    QStringList titlesNow;
    std::vector<std::pair<const Source*, const Calendar*>> places; // of each calendar asked
    for (qsizetype k = 0; k < calendarIdentifiers.size(); ++k) {
        const Source* s = store.sourceOf(calendarIdentifiers[k]);
        titlesNow.append(s ? s->title : QString());
        places.emplace_back(s, nullptr);
        if (!s || s->tasks) continue;
        Calendar& c = calendars[calendarIdentifiers[k]];
        if (c.zone != zoneId || start < c.from || end > c.to)
            c = Calendar { zoneId, start - windowMarginSeconds, end + windowMarginSeconds, {} };
        follow(c, *s, localZone);
        places.back().second = &c;
        for (size_t n = 0; n < c.items.size(); ++n) {
            const Item& item = c.items[n];
            if (item.record->isTodo) continue;
            if (item.expansion.complete) {
                for (const ItemInstance& i : item.expansion.instances)
                    if (i.within(start, end)) chosen.push_back({ item.record, i, k, n });
            } else {
                // Cut short by the bounds: the window's own instances, the same on every call.
                for (const ItemInstance& i : item.record->expansion(start, end, localZone).instances)
                    chosen.push_back({ item.record, i, k, n });
            }
        }
    }
    std::erase_if(calendars, [&](const auto& c) { return !calendarIdentifiers.contains(c.first); });

    // The same records, instances and calendars as last time: the same answer.
    const bool samePlaces = asked == calendarIdentifiers && titles == titlesNow;
    auto same = [](const Given& a, const Given& b) {
        return a.record == b.record && a.instance == b.instance && a.calendar == b.calendar;
    };
    if (samePlaces && zone == zoneId
        && std::equal(chosen.cbegin(), chosen.cend(), given.cbegin(), given.cend(), same))
        return events;

    // The events given again are taken from the last answer; only the others are made.
    QHash<std::pair<const CalendarItemRecord*, std::pair<int, double>>, qsizetype> earlier;
    if (samePlaces) {
        earlier.reserve(qsizetype(given.size()));
        for (size_t n = 0; n < given.size(); ++n)
            earlier.insert({ given[n].record.get(), { given[n].instance.entry, given[n].instance.start } }, qsizetype(n));
    }
    QList<CalendarStoreEvent> result;
    result.reserve(qsizetype(chosen.size()));
    for (const Given& g : chosen) {
        const auto found = earlier.constFind({ g.record.get(), { g.instance.entry, g.instance.start } });
        if (found != earlier.cend() && same(g, given[size_t(*found)])) {
            result.append(events.at(*found));
            continue;
        }
        const auto [s, c] = places[size_t(g.calendar)];
        const Item& item = c->items[g.item];
        const CalendarRecordItems::Place place { s->itemIdentifier(item.uid), calendarIdentifiers[g.calendar],
            s->title, !s->readOnly };
        result.append(CalendarRecordItems::event(*g.record, g.instance, place));
    }
    asked = calendarIdentifiers;
    titles = titlesNow;
    zone = zoneId;
    given = std::move(chosen);
    events = result;
    return result;
}

EdsCalendarStore::EdsCalendarStore(QObject* parent)
    : CalendarStore(parent)
{
    m_notify.setSingleShot(true);
    m_notify.setInterval(100);
    connect(&m_notify, &QTimer::timeout, this, &CalendarStore::changed);
    m_reread.setSingleShot(true);
    m_reread.setInterval(0);
    connect(&m_reread, &QTimer::timeout, this, &EdsCalendarStore::processRereads);
    start();
}

EdsCalendarStore::~EdsCalendarStore()
{
    m_sources.clear();
    if (m_cancellable) {
        eds->g_cancellable_cancel(G_CANCELLABLE(m_cancellable));
        eds->g_object_unref(m_cancellable);
    }
    if (m_registry) {
        eds->disconnectSignals(m_registry, this);
        eds->g_object_unref(m_registry);
    }
}

void EdsCalendarStore::start()
{
    if (m_state != State::idle) return;
    m_state = State::connecting;
    // A desktop that runs the service (GNOME does from login) or a user who keeps sources in it
    // gets it read; elsewhere the service is not started for nothing, nor its library loaded,
    // until it starts on its own.
    if (hasOwnSources()) {
        connectToService();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        connectToService(); // the service's own library says what is wrong
        return;
    }
    // Watched before asking, so that a start in between is not missed.
    m_serviceWatcher
        = new QDBusServiceWatcher(registryName, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(
        m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &EdsCalendarStore::serviceAppeared);
    auto* asked = new QDBusPendingCallWatcher(
        bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), registryName), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, asked] {
        asked->deleteLater();
        if (!m_serviceWatcher) return; // it started meanwhile
        const QDBusPendingReply<bool> running = *asked;
        if (running.isError() || running.value()) {
            serviceAppeared();
            return;
        }
        // Nothing to read: settled, with no calendars, until the service appears.
        m_state = State::unused;
        checkSettled();
        emit changed();
    });
}

void EdsCalendarStore::serviceAppeared()
{
    if (!m_serviceWatcher) return;
    m_serviceWatcher->deleteLater();
    m_serviceWatcher = nullptr;
    connectToService();
}

void EdsCalendarStore::connectToService()
{
    m_state = State::connecting;
    const auto library = EdsLibrary::load();
    if (!library) {
        onRegistryReady(nullptr, QStringLiteral("its library could not be loaded (%1)").arg(library.error()));
        return;
    }
    m_cancellable = eds->g_cancellable_new();
    m_registryReading = EdsCallbacks::newSerial();
    eds->e_source_registry_new(G_CANCELLABLE(m_cancellable), &EdsCallbacks::registryReady,
        new EdsCallbacks::Ticket { this, m_registryReading });
}

void EdsCalendarStore::onRegistryReady(void* registry, const QString& error)
{
    m_registryConnecting = false;
    if (!registry && m_state == State::ready) {
        // The calendars stay as they were until the list can be read.
        ++m_registryRetries;
        qCWarning(platformLog,
            "The desktop calendar service's list of calendars could not be read again (attempt %d): %s",
            m_registryRetries, qUtf8Printable(error));
        reconnectRegistryLater();
        return;
    }
    if (!registry) {
        qCWarning(platformLog, "The desktop calendar service could not be reached: %s", qUtf8Printable(error));
        m_state = State::failed;
        m_failure = error;
        checkSettled();
        emit changed();
        return;
    }
    if (m_registry) { // a second answer: keep the first registry
        eds->g_object_unref(registry);
        return;
    }
    if (m_state == State::ready)
        qCWarning(platformLog, "The desktop calendar service's list of calendars is back after %d attempts: read again",
            m_registryRetries);
    m_registry = registry;
    m_registryGone = false;
    m_registryRetries = 0;
    if (m_state != State::ready) watchService();
    m_state = State::ready;
    auto* r = static_cast<ESourceRegistry*>(registry);
    for (const char* name :
        { "source-added", "source-removed", "source-changed", "source-enabled", "source-disabled" })
        eds->connectSignal(r, name, G_CALLBACK(&EdsCallbacks::sourcesChanged), this);
    syncSources();
    emit changed();
}

void EdsCalendarStore::watchService()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watcher = new QDBusServiceWatcher(this);
    watcher->setConnection(bus);
    watcher->setWatchedServices({ registryName, factoryName });
    watcher->setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString& name, const QString& oldOwner, const QString& newOwner) {
            if (!oldOwner.isEmpty()) serviceOwnerChanged(name, false);
            if (!newOwner.isEmpty()) serviceOwnerChanged(name, true);
        });
}

void EdsCalendarStore::syncSources()
{
    // While the registry has no owner its list is empty: the calendars are kept as they were.
    if (!m_registry || m_registryGone) return;
    auto* registry = static_cast<ESourceRegistry*>(m_registry);
    // A list without even the service's own built-in sources is one whose service just went,
    // before the bus said so.
    GList* all = eds->e_source_registry_list_sources(registry, nullptr);
    const bool empty = !all;
    g_list_free_full(all, GDestroyNotify(eds->g_object_unref));
    if (empty) return;
    std::vector<std::unique_ptr<Source>> kept;
    for (const bool tasks : { false, true }) {
        GList* enabled = eds->e_source_registry_list_enabled(
            registry, tasks ? E_SOURCE_EXTENSION_TASK_LIST : E_SOURCE_EXTENSION_CALENDAR);
        for (GList* l = enabled; l; l = l->next) {
            ESource* source = E_SOURCE(l->data);
            const QString uid = EdsLibrary::fromUtf8(eds->e_source_get_uid(source));
            std::unique_ptr<Source> s;
            for (auto& old : m_sources) {
                if (old && old->uid == uid && old->tasks == tasks) s = std::move(old);
            }
            const bool fresh = !s;
            if (fresh) {
                s = std::make_unique<Source>();
                s->store = this;
                s->serial = EdsCallbacks::newSerial();
                s->uid = uid;
                s->tasks = tasks;
                s->source = E_SOURCE((eds->g_object_ref)(source));
            }
            s->title = EdsLibrary::fromUtf8(eds->e_source_get_display_name(source));
            s->account.clear();
            if (const gchar* parent = eds->e_source_get_parent(source)) {
                if (ESource* p = eds->e_source_registry_ref_source(registry, parent)) {
                    s->account = EdsLibrary::fromUtf8(eds->e_source_get_display_name(p));
                    eds->g_object_unref(p);
                }
            }
            auto* extension = static_cast<ESourceSelectable*>(eds->e_source_get_extension(
                source, tasks ? E_SOURCE_EXTENSION_TASK_LIST : E_SOURCE_EXTENSION_CALENDAR));
            const QString color = EdsLibrary::fromUtf8(eds->e_source_selectable_get_color(extension));
            s->color = color.isEmpty() ? std::nullopt : std::optional<QString>(color);
            s->subscribed
                = qstrcmp(eds->e_source_backend_get_backend_name(E_SOURCE_BACKEND(extension)), "webcal") == 0;
            if (s->source != source) {
                // The registry was started again: its sources are new objects.
                eds->g_object_unref(s->source);
                s->source = E_SOURCE((eds->g_object_ref)(source));
            }
            if (fresh) connectClient(s.get());
            kept.push_back(std::move(s));
        }
        g_list_free_full(enabled, GDestroyNotify(eds->g_object_unref));
    }
    m_sources = std::move(kept); // sources no longer listed go here
    checkSettled();
    scheduleNotify();
}

void EdsCalendarStore::connectClient(Source* s)
{
    s->retry = EdsCallbacks::newSerial(); // a wait under way has nothing left to do
    s->state = Source::State::connecting;
    // Wait (guint32) -1: a local calendar then answers at once, where 0 was seen to wait for
    // ever and 30 to wait the whole 30 seconds.
    eds->e_cal_client_connect(s->source,
        s->tasks ? E_CAL_CLIENT_SOURCE_TYPE_TASKS : E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1),
        s->cancellable, &EdsCallbacks::connected, new EdsCallbacks::Ticket { this, s->serial });
}

void EdsCalendarStore::lose(Source* s, const QString& why)
{
    if (s->lost && !s->client) return; // already waiting to connect again
    qCWarning(platformLog, "The desktop calendar service lost the calendar %s (%s): connecting again",
        qUtf8Printable(s->title), qUtf8Printable(why));
    s->forgetClient();
    s->lost = true;
    s->retries = 0;
    s->state = Source::State::failed;
    s->failure
        = QStringLiteral("The desktop calendar service stopped (%1); it is being reached again.").arg(why);
    retryLater(s);
    checkSettled();
    scheduleNotify();
}

void EdsCalendarStore::retryLater(Source* s)
{
    const int wait = std::min(lastRetryMs, firstRetryMs << std::min(s->retries, 10));
    ++s->retries;
    const quint64 retry = s->retry = EdsCallbacks::newSerial();
    const quint64 serial = s->serial;
    QTimer::singleShot(wait, this, [this, serial, retry] {
        for (auto& source : m_sources) {
            if (source->serial == serial && source->retry == retry && !source->client
                && source->state != Source::State::connecting)
                connectClient(source.get());
        }
    });
}

void EdsCalendarStore::serviceOwnerChanged(const QString& name, bool running)
{
    if (name == factoryName) {
        qCWarning(platformLog,
            running ? "The desktop calendar service's calendar factory started again"
                    : "The desktop calendar service's calendar factory stopped");
        for (auto& s : m_sources) {
            if (!running && s->client) lose(s.get(), QStringLiteral("its calendar factory stopped"));
            // Back at once rather than at the end of the wait.
            if (running && s->lost && !s->client && s->state != Source::State::connecting)
                connectClient(s.get());
        }
        return;
    }
    if (name != registryName || m_state != State::ready) return;
    if (!running) {
        qCWarning(platformLog, "The desktop calendar service's list of calendars stopped: reading it again");
        forgetRegistry();
        m_registryConnecting = false;
        m_registryReading = EdsCallbacks::newSerial(); // a reading under way is of the list that went
        reconnectRegistryLater();
        return;
    }
    // Back (started by another client, or handed to a new owner): read at once.
    if (!m_registryConnecting) reconnectRegistry();
}

void EdsCalendarStore::forgetRegistry()
{
    // What the old list still says is of a service that is gone; the calendars stay as they
    // were until a new list is read.
    m_registryGone = true;
    if (!m_registry) return;
    eds->disconnectSignals(m_registry, this);
    eds->g_object_unref(m_registry);
    m_registry = nullptr;
}

void EdsCalendarStore::reconnectRegistry()
{
    m_registryRetry = EdsCallbacks::newSerial(); // a wait under way has nothing left to do
    m_registryConnecting = true;
    m_registryReading = EdsCallbacks::newSerial();
    eds->e_source_registry_new(G_CANCELLABLE(m_cancellable), &EdsCallbacks::registryReady,
        new EdsCallbacks::Ticket { this, m_registryReading });
}

void EdsCalendarStore::reconnectRegistryLater()
{
    const int wait = std::min(lastRetryMs, firstRetryMs << std::min(m_registryRetries, 10));
    const quint64 retry = m_registryRetry = EdsCallbacks::newSerial();
    QTimer::singleShot(wait, this, [this, retry] {
        if (m_registryRetry == retry && !m_registryConnecting && !m_registry) startRegistry();
    });
}

void EdsCalendarStore::startRegistry()
{
    // The list's client waits for the list to appear rather than starting it: the bus is asked
    // to start it, and the list is read once it is on the bus.
    ++m_registryRetries;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        qCWarning(platformLog, "The desktop calendar service's list of calendars could not be started again: "
                               "no session bus");
        reconnectRegistryLater();
        return;
    }
    const quint64 retry = m_registryRetry = EdsCallbacks::newSerial();
    auto* started = new QDBusPendingCallWatcher(
        bus.interface()->asyncCall(QStringLiteral("StartServiceByName"), registryName, 0u), this);
    connect(started, &QDBusPendingCallWatcher::finished, this, [this, started, retry] {
        started->deleteLater();
        if (m_registryRetry != retry || m_registryConnecting || m_registry) return;
        const QDBusPendingReply<uint> reply = *started;
        if (reply.isError()) {
            qCWarning(platformLog,
                "The desktop calendar service's list of calendars could not be started again (attempt %d): %s",
                m_registryRetries, qUtf8Printable(reply.error().message()));
            reconnectRegistryLater();
            return;
        }
        reconnectRegistry();
    });
}

void EdsCalendarStore::setUserAddresses(const QStringList& addresses)
{
    QSet<QString> normalized;
    for (const QString& a : addresses) {
        const QString n = CalendarItemParser::normalizedAddress(a);
        if (!n.isEmpty()) normalized.insert(n);
    }
    if (normalized == m_override) return;
    m_override = normalized;
    // Records hold who the user is: read every item again.
    for (auto& s : m_sources) {
        for (auto it = s->items.cbegin(); it != s->items.cend(); ++it)
            s->rereads.insert(it.key());
    }
    m_reread.start();
}

QSet<QString> EdsCalendarStore::addressesFor(const Source& s) const
{
    if (!m_override.isEmpty()) return m_override;
    if (s.address.isEmpty()) return {};
    return { s.address };
}

QStringList EdsCalendarStore::accountAddresses() const
{
    QStringList out;
    for (const auto& s : m_sources) {
        if (!s->address.isEmpty() && !out.contains(s->address)) out.append(s->address);
    }
    if (m_registry) {
        GList* identities = eds->e_source_registry_list_enabled(
            static_cast<ESourceRegistry*>(m_registry), E_SOURCE_EXTENSION_MAIL_IDENTITY);
        for (GList* l = identities; l; l = l->next) {
            auto* identity = static_cast<ESourceMailIdentity*>(
                eds->e_source_get_extension(E_SOURCE(l->data), E_SOURCE_EXTENSION_MAIL_IDENTITY));
            const QString a = CalendarItemParser::normalizedAddress(
                EdsLibrary::fromUtf8(eds->e_source_mail_identity_get_address(identity)));
            if (!a.isEmpty() && !out.contains(a)) out.append(a);
        }
        g_list_free_full(identities, GDestroyNotify(eds->g_object_unref));
    }
    return out;
}

void EdsCalendarStore::processRereads()
{
    for (auto& s : m_sources) {
        // Items changed during a view's first read are read again once it is in.
        if (!s->client || s->initial) continue;
        for (auto it = s->rereads.begin(); it != s->rereads.end() && s->reading.size() < maximumRereads;) {
            if (s->reading.contains(*it)) {
                ++it; // asked again once the answer under way is in
                continue;
            }
            EdsCallbacks::reread(s.get(), *it);
            it = s->rereads.erase(it);
        }
    }
}

bool EdsCalendarStore::isSettled() const
{
    if (m_state == State::failed || m_state == State::unused) return true;
    if (m_state != State::ready) return false;
    for (const auto& s : m_sources) {
        if (s->state == Source::State::connecting || s->viewPending || s->initial) return false;
        if (!s->rereads.isEmpty() || !s->reading.isEmpty() || !s->zoneWaiters.isEmpty()) return false;
        if (s->state == Source::State::reading && !s->tasks && m_windowEnd > m_windowStart) return false;
    }
    return true;
}

void EdsCalendarStore::checkSettled()
{
    const bool settled = isSettled();
    if (settled == m_wasSettled) return;
    m_wasSettled = settled;
    emit settledChanged();
}

std::optional<QString> EdsCalendarStore::unavailableReason() const
{
    if (m_state != State::failed) return std::nullopt;
    return m_failure;
}

void EdsCalendarStore::scheduleNotify()
{
    if (!m_notify.isActive()) m_notify.start();
}

CalendarAuthorizationStatus EdsCalendarStore::authorizationStatus(CalendarEntityType) const
{
    switch (m_state) {
    case State::ready:
    case State::unused:
        return CalendarAuthorizationStatus::fullAccess;
    case State::failed:
        return CalendarAuthorizationStatus::denied;
    case State::idle:
    case State::connecting:
        break;
    }
    return CalendarAuthorizationStatus::notDetermined;
}

QCoro::Task<CalendarAccessResult> EdsCalendarStore::requestFullAccess(CalendarEntityType)
{
    QPointer<EdsCalendarStore> self(this);
    while (self && m_state == State::connecting)
        co_await qCoro(this, &EdsCalendarStore::settledChanged);
    if (!self) co_return CalendarAccessResult { false, std::nullopt };
    if (m_state == State::failed)
        co_return CalendarAccessResult { false,
            QStringLiteral("The desktop calendar service could not be reached: %1").arg(m_failure) };
    co_return CalendarAccessResult { true, std::nullopt };
}

Source* EdsCalendarStore::sourceOf(const QString& calendarIdentifier) const
{
    for (const auto& s : m_sources) {
        if (s->calendarIdentifier() == calendarIdentifier) return s.get();
    }
    return nullptr;
}

std::pair<Source*, QString> EdsCalendarStore::itemOf(const QString& identifier) const
{
    for (const auto& s : m_sources) {
        const QString start = Source::prefix + s->uid + u'/';
        if (identifier.startsWith(start)) return { s.get(), identifier.mid(start.size()) };
    }
    return { nullptr, QString() };
}

QList<CalendarStoreCalendar> EdsCalendarStore::calendars(CalendarEntityType type)
{
    QList<CalendarStoreCalendar> result;
    const bool tasks = type == CalendarEntityType::reminder;
    for (const auto& s : m_sources) {
        if (s->tasks != tasks) continue;
        CalendarStoreCalendar c;
        c.identifier = s->calendarIdentifier();
        c.title = s->title;
        c.sourceTitle = s->account;
        c.isSubscribed = s->subscribed;
        c.allowsContentModifications = !s->readOnly;
        c.color = s->color;
        if (s->state == Source::State::failed || s->lost)
            c.unreadableReason = s->failure.isEmpty()
                ? QStringLiteral("The desktop calendar service could not read it.")
                : s->failure;
        result.append(c);
    }
    return result;
}

void EdsCalendarStore::ensureWindow(TimePoint start, TimePoint end)
{
    if (m_windowEnd > m_windowStart && start >= m_windowStart && end <= m_windowEnd) return;
    m_windowStart = start - windowMarginSeconds;
    m_windowEnd = end + windowMarginSeconds;
    for (auto& s : m_sources) {
        if (!s->tasks && s->client) EdsCallbacks::openView(s.get());
    }
    checkSettled();
}

QList<CalendarStoreEvent> EdsCalendarStore::events(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    ensureWindow(start, end);
    if (!m_answer) m_answer = std::make_unique<Answer>();
    return m_answer->make(*this, start, end, calendarIdentifiers, localZone);
}

QCoro::Task<QList<CalendarStoreReminder>> EdsCalendarStore::incompleteReminders(
    TimePoint start, TimePoint end, const QStringList& calendarIdentifiers, const QTimeZone& localZone)
{
    QList<CalendarStoreReminder> result;
    for (const QString& id : calendarIdentifiers) {
        const Source* s = sourceOf(id);
        if (!s || !s->tasks) continue;
        for (auto it = s->items.cbegin(); it != s->items.cend(); ++it) {
            if (!CalendarRecordItems::isIncompleteAndDue(**it, start, end, localZone)) continue;
            result.append(CalendarRecordItems::reminder(
                **it, { s->itemIdentifier(it.key()), id, s->title, !s->readOnly }));
        }
    }
    co_return result;
}

std::optional<CalendarStoreReminder> EdsCalendarStore::reminder(const QString& identifier)
{
    auto [s, uid] = itemOf(identifier);
    if (!s || !s->tasks || !s->client) return std::nullopt;
    s->reread(uid);
    const auto it = s->items.constFind(uid);
    if (it == s->items.constEnd() || !(*it)->main) return std::nullopt;
    // The text handed out, to tell at saving whether the to-do changed meanwhile.
    ICalComponent* todo = nullptr;
    const QByteArray id = uid.toUtf8();
    EdsLibrary::Error error;
    if (eds->e_cal_client_get_object_sync(s->client, id.constData(), nullptr, &todo, nullptr, error.out())
        && todo) {
        s->handedOut.insert(uid, EdsLibrary::ownedText(eds->i_cal_component_as_ical_string(todo)));
        eds->g_object_unref(todo);
    } else if (!error.isGone()) {
        s->logFailure("read a reminder of", error.message());
    }
    scheduleNotify();
    return CalendarRecordItems::reminder(
        **it, { identifier, s->calendarIdentifier(), s->title, !s->readOnly });
}

Fallible<> EdsCalendarStore::saveCompletedReminder(const QString& identifier, TimePoint completionDate)
{
    auto [s, uid] = itemOf(identifier);
    if (!s || !s->tasks || !s->client) {
        qCWarning(platformLog, "The desktop calendar service could not write a reminder: its calendar is not open");
        return std::unexpected(QStringLiteral("The reminder is no longer in the desktop calendar service."));
    }
    auto fail = [&](const QString& why) {
        s->logFailure("write a reminder of", why);
        return std::unexpected(why);
    };
    const QByteArray id = uid.toUtf8();
    ICalComponent* current = nullptr;
    EdsLibrary::Error readError;
    if (!eds->e_cal_client_get_object_sync(
            s->client, id.constData(), nullptr, &current, nullptr, readError.out())
        || !current)
        return fail(QStringLiteral("The reminder is no longer in the desktop calendar service."));
    const QByteArray text = EdsLibrary::ownedText(eds->i_cal_component_as_ical_string(current));
    eds->g_object_unref(current);
    if (auto it = s->handedOut.constFind(uid); it != s->handedOut.constEnd() && *it != text)
        return fail(QStringLiteral("The reminder changed since it was read."));

    const auto done = ReminderCompletion::completed(s->calendarText({ text }), completionDate);
    if (!done) return fail(done.error());
    GPtr<ICalComponent> calendar(eds->i_cal_component_new_from_string(done->constData()));
    if (!calendar.get()) return fail(QStringLiteral("The reminder could not be written."));
    GPtr<ICalComponent> todo(eds->i_cal_component_get_first_component(calendar.get(), I_CAL_VTODO_COMPONENT));
    if (!todo.get()) return fail(QStringLiteral("The reminder could not be written."));
    EdsLibrary::Error error;
    if (!eds->e_cal_client_modify_object_sync(
            s->client, todo.get(), E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr, error.out()))
        return fail(QStringLiteral("The reminder could not be written: %1").arg(error.message()));
    s->handedOut.remove(uid);
    s->reread(uid);
    scheduleNotify();
    return {};
}

} // namespace vantorel
