#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vantorel {

class Clock;
class UserDefaults;

// The signed-in user as the identity service names it.
struct IdentityUser {
    QString uid;
    std::optional<QString> email;

    bool operator==(const IdentityUser&) const = default;
};

struct IdentityError {
    enum class Kind {
        notSignedIn, // there is no current user
        keyringUnavailable, // the desktop keyring is locked, refused or absent
        transport, // the identity service could not be reached
        rejected, // the service refused the token or the sign-in
        badResponse, // the service answered with something unreadable
    };
    Kind kind = Kind::transport;
    QString message;

    QString localizedDescription() const { return message; }
};

// The client of the hosted identity service: who is signed in, their short-lived ID token,
// sign-in with a custom token issued by the web service, sign-out, and a listener told of
// every change of the signed-in user. Lives on the main thread.
class IdentityClient : public QObject {
    Q_OBJECT
public:
    using StateListener = std::function<void(const std::optional<IdentityUser>&)>;
    using ListenerHandle = quint64;

    explicit IdentityClient(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // The desktop's client of the service that a configuration file (IdentityConfig.json)
    // describes, keeping the user in `defaults` and the keyring and reading `clock` (both outlive
    // it); null when the configuration is not valid.
    static std::unique_ptr<IdentityClient> fromConfiguration(
        const QByteArray& configuration, UserDefaults& defaults, const Clock& clock);

    virtual std::optional<IdentityUser> currentUser() const = 0;
    // The current user's ID token, refreshed first when it is about to expire (or always, with
    // `forceRefresh`).
    virtual QCoro::Task<std::expected<QString, IdentityError>> idToken(bool forceRefresh = false) = 0;
    virtual QCoro::Task<std::expected<IdentityUser, IdentityError>> signIn(QString customToken) = 0;
    virtual std::expected<void, IdentityError> signOut() = 0;

    // The listener is called on the main thread, from the event loop, after each change of the
    // signed-in user (another user, or none), with the user at that moment.
    ListenerHandle addStateListener(StateListener listener);
    void removeStateListener(ListenerHandle handle);

protected:
    // Posts the current user to every listener.
    void notifyStateChanged();

private:
    std::map<ListenerHandle, StateListener> m_listeners;
    ListenerHandle m_nextHandle = 1;
};

} // namespace vantorel
