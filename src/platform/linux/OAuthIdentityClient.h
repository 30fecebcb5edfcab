#pragma once

#include "platform/Clock.h"
#include "platform/IdentityClient.h"
#include "platform/SecretStore.h"

#include <QJsonObject>
#include <QUrl>
#include <functional>
#include <memory>

namespace vantorel {

class HttpClient;
class UserDefaults;

// An OAuth 2.0 client of the identity service. Signing in exchanges the web service's custom
// token for an ID token and a refresh token at the token endpoint (token exchange, RFC 8693);
// the ID token is renewed with the refresh-token grant (RFC 6749) when less than
// `refreshMargin` seconds of it remain. The user's uid ("sub") and e-mail come from the ID
// token's claims. The refresh token is kept only in the desktop keyring; the user's uid and
// e-mail, which are no secret, are kept in the settings so that the signed-in user is known at
// launch without touching the keyring. A locked keyring is not a sign-out: token requests fail
// until it is unlocked.
class OAuthIdentityClient final : public IdentityClient {
    Q_OBJECT
public:
    struct Configuration {
        QUrl tokenEndpoint;
        QString clientID;

        // {"tokenEndpoint": https address, "clientID": text}; none when anything is off.
        static std::optional<Configuration> parse(const QByteArray& bytes);
    };

    struct Claims {
        QString uid;
        std::optional<QString> email;
        qint64 expiresAt = 0; // Unix seconds

        bool operator==(const Claims&) const = default;
    };

    static constexpr qint64 refreshMargin = 300;
    static inline const QString refreshTokenKey = QStringLiteral("identity-refresh-token");

    // Without a store, the desktop keyring; without a client, the shared HTTP client.
    OAuthIdentityClient(Configuration configuration, UserDefaults& defaults, const Clock& clock,
        std::shared_ptr<SecretStore> secrets = nullptr, HttpClient* http = nullptr, QObject* parent = nullptr);
    ~OAuthIdentityClient() override;

    std::optional<IdentityUser> currentUser() const override { return m_user; }
    QCoro::Task<std::expected<QString, IdentityError>> idToken(bool forceRefresh = false) override;
    QCoro::Task<std::expected<IdentityUser, IdentityError>> signIn(QString customToken) override;
    std::expected<void, IdentityError> signOut() override;

    // The claims of an ID token (a JWT); none unless it has a "sub" text and a numeric "exp".
    // The signature is the web service's business: it checks every token it receives.
    static std::optional<Claims> claims(const QString& idToken);

signals:
    void refreshFinished();

private:
    QCoro::Task<std::expected<QString, IdentityError>> refresh();
    QCoro::Task<std::expected<QString, IdentityError>> refreshOnce();
    QCoro::Task<std::expected<QJsonObject, IdentityError>> post(
        QList<QPair<QString, QString>> form, QString refusal);
    void endSession();
    void storeUser();
    void forgetStoredSecret();

    Configuration m_configuration;
    UserDefaults& m_defaults;
    std::shared_ptr<SecretStore> m_secrets;
    HttpClient* m_http;
    const Clock& m_clock;

    std::optional<IdentityUser> m_user;
    QString m_idToken;
    qint64 m_expiresAt = 0;
    std::optional<QString> m_refreshToken; // once read from the keyring
    quint64 m_generation = 0; // changes with every sign-in and sign-out
    bool m_refreshing = false;
    std::optional<std::expected<QString, IdentityError>> m_lastRefresh;
};

} // namespace vantorel
