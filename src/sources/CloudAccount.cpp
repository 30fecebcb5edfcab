/*
 * Keeps the signed-in user of the application's web service and that user's cloud calendars and
 * events. A browser sign-in starts in `signIn`, which sends a hashed random verifier and a state
 * text; the app's address then comes back through `callback`, and `redeem` trades the code for a
 * token that signs in the identity service. Each change of user goes through `acceptIdentity`,
 * which drops the old user's cache, loads the new one's and starts `refresh`. `m_authGeneration`
 * is a counter that `cancelSignIn` raises, so work begun for an older sign-in sees the change and
 * stops. `m_authMutationInFlight` holds identity reports back while a redemption runs. Every
 * property setter emits its signal only when the value changes.
 */
#include "sources/CloudAccount.h"

#include "engine/ConferenceLinks.h"
#include "engine/Json.h"
#include "engine/Text.h"
#include "platform/Clock.h"
#include "platform/IdentityClient.h"
#include "platform/UserDefaults.h"
#include "sources/AccountResponse.h"
#include "sources/AlertRuleStore.h"
#include "sources/CalendarProvidersResponse.h"
#include "sources/CalendarResponse.h"
#include "sources/CloudAPIClient.h"
#include "sources/CloudEvent.h"
#include "platform/SettingsKeys.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <algorithm>

namespace vantorel {

namespace {

// Compared with `m_authorizationStartedAt` on the monotonic clock; it matches the default
// `signInTimeout` of 600 000 ms, so a late callback is dropped silently and the timer reports it.
constexpr double signInLimitSeconds = 600;
// Cached events from a provider that failed to sync are kept only while their date is later than
// now minus this amount.
constexpr double keptEventLateness = 300;

// Finds the first item called `name` in an `&`-separated query. Both the name and the value are
// percent-decoded. `present` tells an absent item apart from one with no value: for
// "state=a&code", `code` gives present = true and no value. A repeated name returns its first
// occurrence.
std::optional<QString> queryValue(const std::optional<QString>& query, QStringView name, bool* present)
{
    *present = false;
    if (!query)
        return std::nullopt;
    for (const QString& item : query->split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        const QString itemName = Url::percentDecoded(equals < 0 ? item : item.left(equals));
        if (itemName != name)
            continue;
        *present = true;
        if (equals < 0)
            return std::nullopt; // the item has no value
        return Url::percentDecoded(item.mid(equals + 1));
    }
    return std::nullopt;
}

} // namespace

CloudAccount::Environment CloudAccount::standardEnvironment(UserDefaults& defaults, const Clock& clock,
    std::function<QCoro::Task<bool>(Url)> openInBrowser, CloudAPIClient& api, IdentityClient* identity)
{
    Environment env;
    env.defaults = &defaults;
    env.api = &api;
    env.identity = identity;
    env.clock = &clock;
    env.cloudConfigured = AppConfiguration::cloudConfigured(identity != nullptr);
    env.webURL = [](const QString& path, const QList<QueryItem>& query) { return AppConfiguration::webURL(path, query); };
    env.openInBrowser = std::move(openInBrowser);
    // Fills `count / 4` 32-bit words from the system generator, so a count of 32 fills eight
    // words.
    env.randomBytes = [](int count) -> std::optional<QByteArray> {
        QByteArray bytes(count, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
        return bytes;
    };
    return env;
}

CloudAccount::CloudAccount(Environment environment, QObject* parent)
    : QObject(parent)
    , m_env(std::move(environment))
{
    // Single-shot, so each `signIn` starts one time limit of its own; `cancelSignIn` stops it.
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(m_env.signInTimeout);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        cancelSignIn();
        setError(QString::fromUtf8("Sign-in timed out. Please try again."));
    });
    if (!m_env.cloudConfigured)
        return;
    // Entries that are not texts are skipped. Providers are read before the identity check, so a
    // build with no identity service still shows them.
    for (const QVariant& entry : m_env.defaults->value(UserSettings::cloudCalendarProviders))
        if (entry.typeId() == QMetaType::QString)
            m_cloudProviders.append(entry.toString());
    if (!m_env.identity)
        return;
    const auto user = m_env.identity->currentUser();
    acceptIdentity(user ? std::optional(user->uid) : std::nullopt, user ? user->email : std::nullopt);
    m_authListener = m_env.identity->addStateListener(
        [self = QPointer(this)](const std::optional<IdentityUser>& reported) {
            // Ignored while a redemption runs: `redeem` calls `acceptIdentity` itself once it
            // knows whether the sign-in still counts.
            if (!self || self->m_stopped || self->m_authMutationInFlight)
                return;
            // A report that is no longer the identity service's current user is stale.
            const auto current = self->currentIdentityUID();
            const std::optional<QString> uid = reported ? std::optional(reported->uid) : std::nullopt;
            if (current != uid)
                return;
            self->acceptIdentity(uid, reported ? reported->email : std::nullopt);
        });
}

CloudAccount::~CloudAccount()
{
    // `shutdown` resets `m_authListener`, so a listener it already removed is not removed twice.
    if (m_authListener && m_env.identity)
        m_env.identity->removeStateListener(*m_authListener);
}

const QStringList& CloudAccount::knownProviders() { return CloudEvent::knownProviders(); }

std::optional<QString> CloudAccount::currentIdentityUID() const
{
    if (!m_env.identity)
        return std::nullopt;
    const auto user = m_env.identity->currentUser();
    return user ? std::optional(user->uid) : std::nullopt;
}

void CloudAccount::acceptIdentity(const std::optional<QString>& uid, const std::optional<QString>& email)
{
    // Optional comparison: two signed-out states are equal, and so are two identical uids.
    const bool same = uid == m_userID;
    if (!same) {
        // The previous user's cached events and calendar exclusions are removed, so the next user
        // on this computer never sees them.
        if (m_userID) {
            m_env.defaults->remove(UserSettings::cloudCache(*m_userID));
            m_env.defaults->remove(UserSettings::excludedCloudCalendars);
        }
        setEvents({});
        setCalendars({});
        m_hasRefreshedCalendars = false;
        setPreferenceStatus(std::nullopt);
    }
    // Runs even when the uid is unchanged, so a changed email alone updates without a refresh.
    setUserID(uid);
    setEmail(email);
    if (same)
        return;
    if (uid) {
        const auto data = m_env.defaults->stored(UserSettings::cloudCache(*uid));
        const auto array = data ? Json::parseArray(*data) : std::nullopt;
        // The cache is used only when every entry parses. Entries for another account, or without
        // a calendar, are dropped from it.
        if (array) {
            QList<AlertOccurrence> cached;
            bool readable = true;
            for (const QJsonValue& value : *array) {
                const auto occurrence = value.isObject() ? AlertOccurrence::fromJson(value.toObject()) : std::nullopt;
                if (!occurrence) {
                    readable = false;
                    break;
                }
                if (occurrence->accountID == uid && occurrence->calendarID)
                    cached.append(*occurrence);
            }
            if (readable)
                setEvents(std::move(cached));
        }
    }
    // Also runs after sign-out. The providers are still fetched, and `fetchCalendars` returns
    // early.
    [[maybe_unused]] auto task = refresh();
}

void CloudAccount::signIn()
{
    if (m_stopped || m_authMutationInFlight) {
        setError(QString::fromUtf8("Please wait for the current sign-in to finish."));
        return;
    }
    // Invalidates any earlier attempt before a new verifier and state are made.
    cancelSignIn();
    setError(std::nullopt);
    if (!m_env.cloudConfigured) {
        setError(QString::fromUtf8(
            "Cloud sign-in is currently unavailable. You can use your desktop calendars and personal reminders."));
        return;
    }
    const auto bytes = m_env.randomBytes ? m_env.randomBytes(32) : std::nullopt;
    if (!bytes || bytes->size() != 32) {
        setError(QString::fromUtf8("Could not generate a secure sign-in request."));
        return;
    }
    // 32 random bytes give a 43-character verifier. Only its SHA-256 challenge goes to the
    // browser. The verifier itself is sent later in `redeem`, and the UUID `m_state` must come
    // back unchanged in `callback`.
    m_verifier = base64URL(*bytes);
    m_state = Text::newUuidText();
    m_authorizationStartedAt = m_env.clock->monotonic();
    setLoading(true);
    setSignInPending(true);
    m_timeout.start();

    QList<QueryItem> query { { QString::fromUtf8("desktop"), QString::fromUtf8("1") },
        { QString::fromUtf8("challenge"), challenge(*m_verifier) }, { QString::fromUtf8("state"), *m_state },
        { QString::fromUtf8("reauth"), signedIn() ? std::optional(QString::fromUtf8("1")) : std::nullopt } };
    const Url page = m_env.webURL(QString::fromUtf8("account"), query);
    // Captured so a browser failure reported after a cancel or a newer sign-in does not cancel
    // that newer attempt.
    const qint64 generation = m_authGeneration;
    [](QPointer<CloudAccount> self, Url address, qint64 started) -> QCoro::Task<> {
        const bool opened = co_await self->m_env.openInBrowser(address);
        if (!self || opened || self->m_authGeneration != started)
            co_return;
        self->cancelSignIn();
        self->setError(QString::fromUtf8("Couldn\u2019t open your browser. Try again after choosing a default browser."));
    }(this, page, generation);
}

void CloudAccount::cancelSignIn()
{
    // Raising the generation makes pending browser opens and redemptions see that their attempt is
    // gone.
    ++m_authGeneration;
    m_verifier.reset();
    m_state.reset();
    m_authorizationStartedAt.reset();
    setLoading(false);
    setSignInPending(false);
    m_timeout.stop();
}

QCoro::Task<> CloudAccount::callback(Url url)
{
    // Other addresses are ignored without an error.
    if (url.scheme() != u"vantorel" || url.host() != u"auth")
        co_return;
    // Nothing pending, for example a repeated callback after the fields below were cleared.
    if (!m_verifier || !m_state || !m_authorizationStartedAt)
        co_return;
    if (!(m_env.clock->monotonic() - *m_authorizationStartedAt < signInLimitSeconds))
        co_return; // the time-out reports it
    bool statePresent = false;
    bool codePresent = false;
    const auto state = queryValue(url.query(), u"state", &statePresent);
    const auto code = queryValue(url.query(), u"code", &codePresent);
    // The code must be present and have a value, and the state must equal the one sent in
    // `signIn`.
    if (!statePresent || state != m_state || !codePresent || !code) {
        setError(QString::fromUtf8("The sign-in response could not be verified. Please try again."));
        co_return;
    }
    const qint64 generation = m_authGeneration;
    // Set before the verifier is cleared. Until `finish`, this blocks `signIn` and the identity
    // listener, and the cleared fields make a second callback return early.
    m_authMutationInFlight = true;
    m_timeout.stop();
    const QString verifier = *m_verifier;
    m_verifier.reset();
    m_state.reset();
    m_authorizationStartedAt.reset();
    co_await redeem(*code, verifier, generation);
}

QCoro::Task<> CloudAccount::redeem(QString code, QString verifier, qint64 generation)
{
    QPointer self(this);
    // Clears the loading and pending flags only after the whole redemption, including the refresh,
    // so the interface stays busy until then.
    auto finish = [self] {
        if (!self)
            return;
        self->setLoading(false);
        self->setSignInPending(false);
        self->m_authMutationInFlight = false;
    };
    auto decodeToken = [](const QByteArray& body) -> std::optional<QString> {
        const auto object = Json::parseObject(body);
        if (!object)
            return std::nullopt;
        Json::Reader reader(*object);
        QString token = reader.required(u"customToken", Json::toString);
        // The body must be a JSON object with a `customToken` text; anything else is a `decoding`
        // failure.
        return reader.ok() ? std::optional(token) : std::nullopt;
    };
    // Filled member by member: g++ 12 cannot keep an initialiser list alive across a suspension.
    CloudAPIClient::Body body;
    body.insert(QString::fromUtf8("code"), code);
    body.insert(QString::fromUtf8("verifier"), verifier);
    // Unauthenticated: no user is signed in for this request yet.
    const auto token = co_await m_env.api->request(
        QString::fromUtf8("v1/auth/desktop/redeem"), QString::fromUtf8("POST"), body, false, decodeToken);
    if (!self)
        co_return;
    if (!token) {
        setError(token.error().localizedDescription());
        finish();
        co_return;
    }
    // Cancelled while the code was being redeemed: the token is not used, so the identity service
    // is never signed in.
    if (m_authGeneration != generation || !m_env.identity) {
        finish();
        co_return;
    }
    const auto user = co_await m_env.identity->signIn(*token);
    if (!self)
        co_return;
    if (!user) {
        setError(user.error().localizedDescription());
        finish();
        co_return;
    }
    // Still the current attempt: accept the user and await one refresh before `finish`.
    if (m_authGeneration == generation) {
        acceptIdentity(user->uid, user->email);
        setError(std::nullopt);
        co_await refresh();
        finish();
        co_return;
    }
    // Cancelled while the identity service was signing in: undo that sign-in.
    if (currentIdentityUID() == user->uid) {
        [[maybe_unused]] auto ignored = m_env.identity->signOut();
        const auto now = m_env.identity->currentUser();
        acceptIdentity(now ? std::optional(now->uid) : std::nullopt, now ? now->email : std::nullopt);
    }
    finish();
}

void CloudAccount::signOut()
{
    // A pending browser sign-in is abandoned even when signing out fails.
    cancelSignIn();
    if (!m_env.cloudConfigured || !m_env.identity)
        return;
    const auto result = m_env.identity->signOut();
    // On failure the account keeps its user and shows the identity service's message.
    if (!result) {
        setError(result.error().localizedDescription());
        return;
    }
    acceptIdentity(std::nullopt, std::nullopt);
    setError(std::nullopt);
}

void CloudAccount::shutdown()
{
    // Blocks `signIn`, refreshes and listener reports from here on.
    m_stopped = true;
    cancelSignIn();
    if (m_authListener) {
        if (m_env.cloudConfigured && m_env.identity)
            m_env.identity->removeStateListener(*m_authListener);
        m_authListener.reset();
    }
}

QCoro::Task<> CloudAccount::refresh()
{
    // The operation only starts a coroutine that owns its arguments: g++ 12 mishandles lambda
    // captures and temporaries that live across a suspension.
    const RefreshCoordinator::Operation operation = [self = QPointer(this)] { return refreshRun(self); };
    co_await m_refreshCoordinator.perform(operation);
}

QCoro::Task<> CloudAccount::refreshRun(QPointer<CloudAccount> self)
{
    if (!self)
        co_return;
    // The providers request is started first and awaited after the calendar fetch, so the two
    // requests overlap.
    auto providers = self->refreshProviders();
    co_await self->fetchCalendars();
    co_await providers;
}

QCoro::Task<> CloudAccount::refreshProviders()
{
    if (m_stopped || !m_env.cloudConfigured)
        co_return;
    QPointer self(this);
    // Unauthenticated, so providers are also known while signed out.
    const auto reply = co_await m_env.api->request(QString::fromUtf8("v1/calendar/providers"), QString::fromUtf8("GET"),
        std::nullopt, false, &CalendarProvidersResponse::decoded);
    // A failed request or an empty decoded record leaves the current providers as they are.
    if (!self || !reply || !*reply)
        co_return;
    applyProviders((*reply)->providers);
}

void CloudAccount::applyProviders(const QStringList& providers)
{
    // Lower-cased, reduced to known providers and put in `knownProviders` order. The settings are
    // written and the signal emitted only when the list changed.
    const QStringList normalized = offered(providers, {});
    if (m_stopped || normalized == m_cloudProviders)
        return;
    m_cloudProviders = normalized;
    m_env.defaults->set(UserSettings::cloudCalendarProviders, QVariantList(normalized.begin(), normalized.end()));
    emit cloudProvidersChanged();
}

QCoro::Task<> CloudAccount::fetchCalendars()
{
    if (m_stopped || !signedIn())
        co_return;
    // The uid is captured to check, after each wait, that the reply still belongs to the current
    // user.
    const auto uid = currentIdentityUID();
    if (!uid)
        co_return;
    QPointer self(this);
    const auto reply = co_await m_env.api->request(QString::fromUtf8("v1/calendar/events"), QString::fromUtf8("GET"),
        std::nullopt, true, &CalendarResponse::decoded);
    if (!self)
        co_return;
    const auto stale = [&] { return m_stopped || !signedIn() || currentIdentityUID() != uid; };
    if (!reply) {
        if (stale())
            co_return;
        const CloudRequestFailure& failure = reply.error();
        // A 401 signs out first. `signOut` clears the error, so the expiry message is set after
        // it.
        if (failure.api && failure.api->status == 401) {
            signOut();
            setError(QString::fromUtf8("Your session expired. Sign in again to resume cloud calendars."));
        } else {
            setError(QString::fromUtf8("Cloud calendars could not refresh. Recent cached events remain available. ")
                + failure.localizedDescription());
        }
        co_return;
    }

    const qint64 allDayHour = m_env.defaults->value(UserSettings::allDayEventHour);
    const CloudEvent::LinkSearch links {
        ConferenceLinks::customDomains(m_env.defaults->value(UserSettings::customMeetingDomains)),
        ConferenceLinks::customPatterns(m_env.defaults->value(UserSettings::customMeetingPatterns)),
    };
    const QTimeZone zone = m_env.zone();
    QList<AlertOccurrence> fresh;
    // Events for which `occurrence` yields nothing are dropped.
    for (const CloudEvent& event : reply->events)
        if (auto occurrence = event.occurrence(*uid, allDayHour, zone, links))
            fresh.append(std::move(*occurrence));
    // Checked again after converting, before any state is replaced.
    if (m_stopped || !m_userID || currentIdentityUID() != uid)
        co_return;

    // Provider names are lower-cased. For errors naming "Google", a cached Google event of this
    // account dated after now minus `keptEventLateness` stays, and so do the earlier Google
    // calendars.
    QSet<QString> failed;
    for (const CalendarSyncError& syncError : reply->errors.value_or(QList<CalendarSyncError>()))
        failed.insert(syncError.provider.toLower());
    const TimePoint now = m_env.clock->now();
    QList<AlertOccurrence> kept;
    for (const AlertOccurrence& event : std::as_const(m_events))
        if (event.accountID == uid && failed.contains(event.source.toLower()) && event.date > now - keptEventLateness)
            kept.append(event);
    QList<CloudCalendar> calendars = reply->calendars;
    for (const CloudCalendar& calendar : std::as_const(m_calendars))
        if (failed.contains(calendar.provider.toLower()))
            calendars.append(calendar);
    setCalendars(std::move(calendars));
    fresh += kept;
    // Stable sort, so for equal dates fresh events stay ahead of kept ones.
    std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    setEvents(std::move(fresh));
    m_hasRefreshedCalendars = true;

    if (reply->errors && !reply->errors->isEmpty()) {
        QStringList lines;
        for (const CalendarSyncError& syncError : *reply->errors)
            lines.append(Text::capitalized(syncError.provider) + QString::fromUtf8(": ") + syncError.message);
        // One line per failed provider, such as "Google: <message>". A fully successful sync
        // clears any earlier error.
        setError(lines.join(u'\n'));
    } else {
        setError(std::nullopt);
    }
    if (const auto current = currentIdentityUID()) {
        QJsonArray array;
        for (const AlertOccurrence& event : std::as_const(m_events))
            array.append(event.toJson());
        // The cache holds the merged list, kept events included, under the identity service's
        // current uid.
        m_env.defaults->set(UserSettings::cloudCache(*current), Json::compact(array));
    }
}

QCoro::Task<> CloudAccount::applyAccountPreferences()
{
    // Remembered to tell whether the user changed while the request was waiting.
    const auto remembered = m_userID;
    if (!remembered)
        co_return;
    QPointer self(this);
    const auto reply = co_await m_env.api->request(
        QString::fromUtf8("v1/account"), QString::fromUtf8("GET"), std::nullopt, true, &AccountResponse::decoded);
    if (!self)
        co_return;
    if (!reply) {
        setError(QString::fromUtf8("Account preferences could not be applied: ") + reply.error().localizedDescription());
        co_return;
    }
    // Providers are applied before the user check, since they are not tied to a user.
    if (reply->providers)
        applyProviders(*reply->providers);
    if (m_userID != remembered)
        co_return;
    {
        AlertRuleStore store(m_env.defaults);
        AlertRules rules = store.value();
        // Written through the alert rule store before `accountAlertPreferencesApplied` is emitted,
        // so listeners read the new lead times.
        rules.leadMinutes = AlertRules::normalized(reply->settings.leadMinutes);
        store.setValue(rules);
    }
    emit accountAlertPreferencesApplied();
    m_env.defaults->set(UserSettings::soundEnabled, reply->settings.soundEnabled);
    QVariantList excluded;
    // Only known calendars can be excluded. An empty selection excludes none: with calendars a and
    // b and selection [a], only b is excluded.
    if (!reply->settings.selectedCalendars.isEmpty())
        for (const CloudCalendar& calendar : std::as_const(m_calendars))
            if (!reply->settings.selectedCalendars.contains(calendar.id))
                excluded.append(calendar.id);
    m_env.defaults->set(UserSettings::excludedCloudCalendars, excluded);
    setPreferenceStatus(QString::fromUtf8(
        "Account timing, sound and calendar selection applied. Work hours remain local to this computer."));
    // Refreshes so the new exclusions and providers take effect.
    co_await refresh();
}

QCoro::Task<> CloudAccount::deleteAccount()
{
    // Does nothing while signed out or while a sign-in is loading.
    if (!m_userID || m_loading)
        co_return;
    const Url page = m_env.webURL(QString::fromUtf8("account"),
        { { QString::fromUtf8("action"), QString::fromUtf8("delete") }, { QString::fromUtf8("account"), *m_userID } });
    QPointer self(this);
    const bool opened = co_await m_env.openInBrowser(page);
    if (!self)
        co_return;
    // Either outcome is reported through the error property.
    setError(opened
            ? QString::fromUtf8("Finish account deletion in your browser. You\u2019ll verify your identity before anything is deleted.")
            : QString::fromUtf8("Couldn\u2019t open account deletion. Please try again after choosing a default browser."));
}

QStringList CloudAccount::offered(const QStringList& available, const QStringList& connected)
{
    QSet<QString> names;
    // The union of both lists, lower-cased, so duplicates and case differences collapse. The
    // result keeps only known names, in `knownProviders` order.
    for (const QString& name : available + connected)
        names.insert(name.toLower());
    QStringList out;
    for (const QString& known : knownProviders())
        if (names.contains(known))
            out.append(known);
    return out;
}

QStringList CloudAccount::calendarProviders() const
{
    QStringList connected;
    // Providers of connected calendars count too, even when the service no longer lists them.
    for (const CloudCalendar& calendar : m_calendars)
        connected.append(calendar.provider);
    return offered(m_cloudProviders, connected);
}

QStringList CloudAccount::providerNames(const QString& google, const QString& microsoft) const
{
    QStringList out;
    for (const QString& provider : calendarProviders())
        out.append(provider == u"google" ? google : microsoft);
    return out;
}

QString CloudAccount::prose(const QStringList& names, const QString& conjunction)
{
    // An empty list gives an empty text, and one name gives that name. ["A", "B", "C"] with "and"
    // gives "A, B and C".
    if (names.size() <= 1)
        return names.value(0);
    return names.first(names.size() - 1).join(QString::fromUtf8(", ")) + u' ' + conjunction + u' ' + names.last();
}

QString CloudAccount::base64URL(const QByteArray& bytes)
{
    // URL-safe alphabet with no padding: 32 bytes give 43 characters.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString CloudAccount::challenge(const QString& verifier)
{
    // The verifier's UTF-8 bytes are hashed, and the 32-byte digest is encoded as 43 characters.
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

void CloudAccount::setUserID(std::optional<QString> value)
{
    // Because these setters skip unchanged values, `acceptIdentity` can call them without checking
    // and no spurious signals fire.
    if (value == m_userID)
        return;
    m_userID = std::move(value);
    emit userIDChanged();
}

void CloudAccount::setEmail(std::optional<QString> value)
{
    if (value == m_email)
        return;
    m_email = std::move(value);
    emit emailChanged();
}

void CloudAccount::setError(std::optional<QString> value)
{
    if (value == m_error)
        return;
    m_error = std::move(value);
    emit errorChanged();
}

void CloudAccount::setCalendars(QList<CloudCalendar> value)
{
    if (value == m_calendars)
        return;
    m_calendars = std::move(value);
    emit calendarsChanged();
}

void CloudAccount::setEvents(QList<AlertOccurrence> value)
{
    if (value == m_events)
        return;
    m_events = std::move(value);
    emit eventsChanged();
}

void CloudAccount::setLoading(bool value)
{
    if (value == m_loading)
        return;
    m_loading = value;
    emit loadingChanged();
}

void CloudAccount::setSignInPending(bool value)
{
    if (value == m_signInPending)
        return;
    m_signInPending = value;
    emit signInPendingChanged();
}

void CloudAccount::setPreferenceStatus(std::optional<QString> value)
{
    if (value == m_preferenceStatus)
        return;
    m_preferenceStatus = std::move(value);
    emit preferenceStatusChanged();
}

} // namespace vantorel
