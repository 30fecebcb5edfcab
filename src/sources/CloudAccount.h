#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/RefreshCoordinator.h"
#include "sources/AppConfiguration.h"
#include "sources/CloudCalendar.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace vantorel {

class Clock;
class CloudAPIClient;
class IdentityClient;
class UserDefaults;

// The user's account with the application's web service: who is signed in, the browser
// sign-in, the connected cloud calendars and their events (kept per user between launches),
// and the account's alert preferences. Main thread only.
class CloudAccount : public QObject {
    Q_OBJECT
public:
    // What the account needs of the outside world; tests give their own.
    struct Environment {
        UserDefaults* defaults = nullptr;
        CloudAPIClient* api = nullptr;
        IdentityClient* identity = nullptr; // null: no identity service
        const Clock* clock = nullptr;
        bool cloudConfigured = false;
        // Builds an address on the web site (path, query items).
        std::function<Url(const QString&, const QList<QueryItem>&)> webURL;
        // Opens an address in the default browser; true when a browser took it.
        std::function<QCoro::Task<bool>(Url)> openInBrowser;
        // Secure random bytes; none when the generator fails.
        std::function<std::optional<QByteArray>(int)> randomBytes;
        std::function<QTimeZone()> zone = [] { return QTimeZone::systemTimeZone(); };
        // How long a browser sign-in may take.
        std::chrono::milliseconds signInTimeout { 600'000 };
    };

    // The application's own environment: the given settings, clock and clients, the system.
    // `identity` may be null: the build has no identity configuration.
    static Environment standardEnvironment(UserDefaults& defaults, const Clock& clock,
        std::function<QCoro::Task<bool>(Url)> openInBrowser, CloudAPIClient& api, IdentityClient* identity);

    explicit CloudAccount(Environment environment, QObject* parent = nullptr);
    ~CloudAccount() override;

    static const QStringList& knownProviders();

    std::optional<QString> userID() const { return m_userID; }
    std::optional<QString> email() const { return m_email; }
    std::optional<QString> error() const { return m_error; }
    const QList<CloudCalendar>& calendars() const { return m_calendars; }
    const QList<AlertOccurrence>& events() const { return m_events; }
    bool hasRefreshedCalendars() const { return m_hasRefreshedCalendars; }
    bool loading() const { return m_loading; }
    bool signInPending() const { return m_signInPending; }
    std::optional<QString> preferenceStatus() const { return m_preferenceStatus; }
    const QStringList& cloudProviders() const { return m_cloudProviders; }
    bool signedIn() const { return m_userID.has_value(); }
    // The build has the web service and identity client that signing in needs.
    bool configured() const { return m_env.cloudConfigured; }

    void signIn();
    void cancelSignIn();
    QCoro::Task<> callback(Url url);
    void signOut();
    void shutdown();
    QCoro::Task<> refresh();
    QCoro::Task<> applyAccountPreferences();
    QCoro::Task<> deleteAccount();

    QStringList calendarProviders() const;
    bool offersCloudCalendars() const { return !calendarProviders().isEmpty(); }
    QStringList providerNames(const QString& google, const QString& microsoft) const;
    static QStringList offered(const QStringList& available, const QStringList& connected);
    static QString prose(const QStringList& names, const QString& conjunction);

    // The sign-in challenge: base64url of SHA-256 of the verifier's bytes.
    static QString base64URL(const QByteArray& bytes);
    static QString challenge(const QString& verifier);

signals:
    void userIDChanged();
    void emailChanged();
    void errorChanged();
    void calendarsChanged();
    void eventsChanged();
    void loadingChanged();
    void signInPendingChanged();
    void preferenceStatusChanged();
    void cloudProvidersChanged();
    // The account's lead times were written to the saved alert rules.
    void accountAlertPreferencesApplied();

private:
    void acceptIdentity(const std::optional<QString>& uid, const std::optional<QString>& email);
    static QCoro::Task<> refreshRun(QPointer<CloudAccount> self);
    QCoro::Task<> refreshProviders();
    QCoro::Task<> fetchCalendars();
    void applyProviders(const QStringList& providers);
    QCoro::Task<> redeem(QString code, QString verifier, qint64 generation);
    std::optional<QString> currentIdentityUID() const;

    void setUserID(std::optional<QString> value);
    void setEmail(std::optional<QString> value);
    void setError(std::optional<QString> value);
    void setCalendars(QList<CloudCalendar> value);
    void setEvents(QList<AlertOccurrence> value);
    void setLoading(bool value);
    void setSignInPending(bool value);
    void setPreferenceStatus(std::optional<QString> value);

    Environment m_env;
    std::optional<QString> m_userID;
    std::optional<QString> m_email;
    std::optional<QString> m_error;
    QList<CloudCalendar> m_calendars;
    QList<AlertOccurrence> m_events;
    bool m_hasRefreshedCalendars = false;
    bool m_loading = false;
    bool m_signInPending = false;
    bool m_stopped = false;
    std::optional<QString> m_preferenceStatus;
    QStringList m_cloudProviders;
    RefreshCoordinator m_refreshCoordinator;
    std::optional<quint64> m_authListener;
    QTimer m_timeout;
    qint64 m_authGeneration = 0;
    bool m_authMutationInFlight = false;
    std::optional<QString> m_verifier;
    std::optional<QString> m_state;
    // Read on a clock that keeps counting while the machine sleeps, so a suspend does not
    // stretch the sign-in's time limit.
    std::optional<double> m_authorizationStartedAt;
};

} // namespace vantorel
