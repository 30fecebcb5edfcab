/*
 * Signs a user in to the identity service over OAuth and keeps their ID token fresh. signIn posts
 * a token-exchange form through post, checks the reply and the token's claims, writes the refresh
 * token to the secret store, and only then adopts the user. idToken returns the cached token until
 * it nears expiry and otherwise goes through refresh, which runs one refreshOnce at a time and
 * shares its result through the refreshFinished signal. Each sign-in and sign-out changes
 * m_generation, and the coroutines compare it after each co_await, so a reply that lands after the
 * session changed is dropped as notSignedIn. storeUser mirrors the user into the settings, and the
 * constructor reads it back at launch.
 */
#include "platform/linux/OAuthIdentityClient.h"

#include "engine/Json.h"
#include "platform/HttpClient.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "platform/linux/KeychainSecretStore.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QPointer>

namespace vantorel {

namespace {

const QString tokenExchangeGrant = QStringLiteral("urn:ietf:params:oauth:grant-type:token-exchange");
const QString jwtTokenType = QStringLiteral("urn:ietf:params:oauth:token-type:jwt");
const QString idTokenType = QStringLiteral("urn:ietf:params:oauth:token-type:id_token");

// Maps an error kind to its user-facing message. transport breaks out of the switch to reach the
// shared fallback message, which also covers any kind the switch does not list.
IdentityError error(IdentityError::Kind kind)
{
    switch (kind) {
    case IdentityError::Kind::notSignedIn:
        return { kind, QStringLiteral("You’re not signed in.") };
    case IdentityError::Kind::keyringUnavailable:
        return { kind, QStringLiteral("Your keyring is locked or unavailable. Unlock it and try again.") };
    case IdentityError::Kind::rejected:
        return { kind, QStringLiteral("Your sign-in has ended. Please sign in again.") };
    case IdentityError::Kind::badResponse:
        return { kind, QStringLiteral("The sign-in service sent a response that could not be read.") };
    case IdentityError::Kind::transport:
        break;
    }
    return { kind, QStringLiteral("The sign-in service could not be reached.") };
}

// Builds an application/x-www-form-urlencoded body by percent-encoding each name and value and
// joining the pairs with '&'. For example, [("a","x y"),("b","1")] gives a=x%20y&b=1, and an empty
// list gives an empty body.
QByteArray formEncoded(const QList<QPair<QString, QString>>& form)
{
    QByteArray out;
    for (const auto& [name, value] : form) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

} // namespace

std::optional<OAuthIdentityClient::Configuration> OAuthIdentityClient::Configuration::parse(
    const QByteArray& bytes)
{
    // The Reader records any failed required read, so a single ok() check after both reads catches
    // a missing or non-text field.
    const auto object = Json::parseObject(bytes);
    if (!object) return std::nullopt;
    Json::Reader reader(*object);
    const auto endpoint = Url::parse(reader.required(u"tokenEndpoint", Json::toString));
    const QString clientID = reader.required(u"clientID", Json::toString);
    if (!reader.ok() || !endpoint || clientID.isEmpty()) return std::nullopt;
    // Tokens travel only over https, to a plain address.
    const auto host = endpoint->host();
    if (endpoint->scheme() != u"https" || !host || host->isEmpty() || endpoint->user() || endpoint->password()
        || endpoint->fragment())
        return std::nullopt;
    // The address requests go to must be one the network layer takes as it is.
    QUrl url(endpoint->text(), QUrl::StrictMode);
    // In StrictMode QUrl will not repair malformed text, so an address it cannot take exactly as
    // written makes the whole configuration none.
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return Configuration { std::move(url), clientID };
}

std::optional<OAuthIdentityClient::Claims> OAuthIdentityClient::claims(const QString& idToken)
{
    // A JWT is three base64url pieces; anything else (white space, line breaks) is refused, as the
    // token goes into a header.
    for (QChar c : idToken)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_' && c != u'.')
            return std::nullopt;
    // An empty segment still counts as a part, so only the number of dots decides this check.
    const QStringList parts = idToken.split(u'.');
    if (parts.size() != 3) return std::nullopt;
    // Only the middle part, the payload, is decoded, as base64url without padding. An invalid
    // character makes decoding fail instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals
            | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const auto object = Json::parseObject(*decoded);
    if (!object) return std::nullopt;
    Json::Reader reader(*object);
    Claims claims;
    claims.uid = reader.required(u"sub", Json::toString);
    claims.email = reader.optional(u"email", Json::toString);
    // exp must be an integer. A missing sub or exp, or an empty sub, rejects the token, while a
    // missing email just leaves it unset.
    claims.expiresAt = reader.required(u"exp", Json::toInteger);
    if (!reader.ok() || claims.uid.isEmpty()) return std::nullopt;
    return claims;
}

OAuthIdentityClient::OAuthIdentityClient(Configuration configuration, UserDefaults& defaults, const Clock& clock,
    std::shared_ptr<SecretStore> secrets, HttpClient* http, QObject* parent)
    : IdentityClient(parent)
    , m_configuration(std::move(configuration))
    , m_defaults(defaults)
    , m_secrets(secrets ? std::move(secrets) : std::make_shared<KeychainSecretStore>())
    , m_http(http ? http : &HttpClient::shared())
    , m_clock(clock)
{
    // Restores the user remembered at the last launch without touching the keyring. A non-text or
    // empty uid leaves the client signed out, and a non-text email is ignored. No ID token is
    // restored, so the first idToken call goes straight to a refresh.
    if (const auto stored = m_defaults.stored(UserSettings::identityUser)) {
        const QVariant uid = stored->value(QStringLiteral("uid"));
        const QVariant email = stored->value(QStringLiteral("email"));
        if (uid.typeId() == QMetaType::QString && !uid.toString().isEmpty()) {
            m_user = IdentityUser { uid.toString(), std::nullopt };
            if (email.typeId() == QMetaType::QString) m_user->email = email.toString();
        }
    }
}

OAuthIdentityClient::~OAuthIdentityClient() = default;

// Keeps the settings entry in step with m_user. When signed out, the entry is removed; otherwise
// it is a map with the uid and, only when known, the email.
void OAuthIdentityClient::storeUser()
{
    if (!m_user) {
        m_defaults.remove(UserSettings::identityUser);
        return;
    }
    QVariantMap stored { { QStringLiteral("uid"), m_user->uid } };
    if (m_user->email) stored.insert(QStringLiteral("email"), *m_user->email);
    m_defaults.set(UserSettings::identityUser, stored);
}

void OAuthIdentityClient::forgetStoredSecret()
{
    // Runs on after this call returns; holds the store, not the client.
    [](std::shared_ptr<SecretStore> secrets) -> QCoro::Task<> { co_await secrets->remove(refreshTokenKey); }(
                                                 m_secrets);
}

void OAuthIdentityClient::endSession()
{
    // Bumping the generation first makes any sign-in or refresh still waiting on a reply see a
    // changed generation and give up, instead of restoring the session.
    ++m_generation;
    const bool hadUser = m_user.has_value();
    m_user.reset();
    m_idToken.clear();
    m_expiresAt = 0;
    m_refreshToken.reset();
    storeUser();
    forgetStoredSecret();
    // Observers are told only when a user was actually signed in, so signing out twice signals
    // once.
    if (hadUser) notifyStateChanged();
}

std::expected<void, IdentityError> OAuthIdentityClient::signOut()
{
    // Sign-out always succeeds here. The keyring removal finishes in the background, and its
    // outcome is not reported.
    endSession();
    return {};
}

QCoro::Task<std::expected<QJsonObject, IdentityError>> OAuthIdentityClient::post(
    QList<QPair<QString, QString>> form, QString refusal)
{
    // client_id is appended to every form, so callers supply only their grant's own fields.
    form.append({ QStringLiteral("client_id"), m_configuration.clientID });
    HttpRequest request;
    request.url = m_configuration.tokenEndpoint;
    request.method = "POST";
    request.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    request.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/json")));
    request.body = formEncoded(form);
    const auto reply = co_await m_http->send(std::move(request));
    // A network-level failure keeps the HTTP client's own description as its message.
    if (!reply)
        co_return std::unexpected(
            IdentityError { IdentityError::Kind::transport, reply.error().description });
    // A non-2xx reply is either a refusal, reported as rejected with the caller's refusal text, or
    // treated as the service being down. For example, 400 with {"error":"invalid_grant"} is
    // rejected, while a 400 without a JSON error, or a 503, is transport.
    if (reply->status < 200 || reply->status > 299) {
        // RFC 6749 section 5.2: a refused grant is 400 (or 401 for the client) with an "error" code.
        const auto object = Json::parseObject(reply->body);
        const bool refused = (reply->status == 400 || reply->status == 401) && object
            && Json::toString(object->value(u"error")).has_value();
        if (refused) co_return std::unexpected(IdentityError { IdentityError::Kind::rejected, refusal });
        co_return std::unexpected(IdentityError { IdentityError::Kind::transport,
            QStringLiteral("The sign-in service is not available right now. Please try again later.") });
    }
    const auto object = Json::parseObject(reply->body);
    // A 2xx body that is not a JSON object counts as badResponse.
    if (!object) co_return std::unexpected(error(IdentityError::Kind::badResponse));
    co_return *object;
}

QCoro::Task<std::expected<IdentityUser, IdentityError>> OAuthIdentityClient::signIn(QString customToken)
{
    // The QPointer notices if the client is destroyed while suspended. It is checked after each
    // co_await, before any member is touched.
    QPointer<OAuthIdentityClient> self(this);
    // Taking a fresh generation makes any earlier sign-in or any refresh in flight stale.
    const quint64 generation = ++m_generation;
    // Built before the first suspension: GCC 12 mishandles initializer lists across co_await.
    QList<QPair<QString, QString>> form;
    form.append({ QStringLiteral("grant_type"), tokenExchangeGrant });
    form.append({ QStringLiteral("subject_token"), customToken });
    form.append({ QStringLiteral("subject_token_type"), jwtTokenType });
    form.append({ QStringLiteral("requested_token_type"), idTokenType });
    const auto reply
        = co_await post(std::move(form), QStringLiteral("The sign-in was refused. Please try again."));
    if (!self) co_return std::unexpected(error(IdentityError::Kind::notSignedIn));
    if (!reply) co_return std::unexpected(reply.error());

    // RFC 8693 section 2.2.1: the issued token is in "access_token", its kind in "issued_token_type".
    Json::Reader reader(*reply);
    const QString idToken = reader.required(u"access_token", Json::toString);
    const QString issuedType = reader.required(u"issued_token_type", Json::toString);
    // token_type must be present as text, but its value is not used.
    reader.required(u"token_type", Json::toString);
    const QString refreshToken = reader.required(u"refresh_token", Json::toString);
    const auto tokenClaims = claims(idToken);
    // The issued token must be declared an ID token and must yield claims. A missing or empty
    // refresh token also fails, because without one the ID token could never be renewed.
    if (!reader.ok() || issuedType != idTokenType || refreshToken.isEmpty() || !tokenClaims)
        co_return std::unexpected(error(IdentityError::Kind::badResponse));

    // The refresh token is stored before any member changes, so a keyring failure leaves the
    // previous session exactly as it was.
    const auto stored = co_await m_secrets->write(refreshTokenKey, refreshToken);
    if (!self) co_return std::unexpected(error(IdentityError::Kind::notSignedIn));
    if (stored != SecretStore::Status::ok)
        co_return std::unexpected(error(IdentityError::Kind::keyringUnavailable));
    if (generation != m_generation) // signed out or in again meanwhile; the later call wins
        co_return std::unexpected(error(IdentityError::Kind::notSignedIn));

    const IdentityUser user { tokenClaims->uid, tokenClaims->email };
    // The comparison covers both uid and email, so signing in again as the same user with the same
    // e-mail does not signal.
    const bool changed = m_user != user;
    m_user = user;
    m_idToken = idToken;
    m_expiresAt = tokenClaims->expiresAt;
    m_refreshToken = refreshToken;
    storeUser();
    if (changed) notifyStateChanged();
    co_return user;
}

QCoro::Task<std::expected<QString, IdentityError>> OAuthIdentityClient::idToken(bool forceRefresh)
{
    // Worked example: with refreshMargin 300 and exp 10000, the cached token is returned while
    // Unix time is below 9700. From then on, or when forced, or when no token is cached, a refresh
    // runs.
    if (!m_user) co_return std::unexpected(error(IdentityError::Kind::notSignedIn));
    if (!forceRefresh && !m_idToken.isEmpty()
        && TimePoints::toUnix(m_clock.now()) < double(m_expiresAt - refreshMargin)) co_return m_idToken;
    co_return co_await refresh();
}

QCoro::Task<std::expected<QString, IdentityError>> OAuthIdentityClient::refresh()
{
    QPointer<OAuthIdentityClient> self(this);
    // A caller that arrives during a refresh waits for refreshFinished and then reads
    // m_lastRefresh, which the running refresh sets just before emitting.
    if (m_refreshing) {
        // One refresh at a time; later callers share its outcome.
        co_await qCoro(this, &OAuthIdentityClient::refreshFinished);
        // If the client was destroyed meanwhile, or no result was recorded, the waiting caller
        // gets notSignedIn.
        if (!self || !m_lastRefresh) co_return std::unexpected(error(IdentityError::Kind::notSignedIn));
        co_return *m_lastRefresh;
    }
    m_refreshing = true;
    auto result = co_await refreshOnce();
    // If the client was destroyed during the refresh, its members are left untouched and no signal
    // is sent, but this caller still gets the result.
    if (self) {
        m_refreshing = false;
        m_lastRefresh = result;
        emit refreshFinished();
    }
    co_return result;
}

QCoro::Task<std::expected<QString, IdentityError>> OAuthIdentityClient::refreshOnce()
{
    QPointer<OAuthIdentityClient> self(this);
    // The generation is read without being bumped, because a refresh belongs to the current
    // session. It is abandoned if a sign-in or sign-out happens while it waits.
    const quint64 generation = m_generation;
    auto stale = [&] { return !self || generation != m_generation; };

    // The keyring is read only when no refresh token is cached, for example on the first refresh
    // after launch. Later refreshes use the copy in memory.
    if (!m_refreshToken) {
        const auto read = co_await m_secrets->read(refreshTokenKey);
        if (stale()) co_return std::unexpected(error(IdentityError::Kind::notSignedIn));
        // A locked keyring is reported but keeps the session. A missing or empty secret means the
        // session cannot go on, so it ends and the caller sees rejected.
        if (read.status == SecretStore::Status::unavailable)
            co_return std::unexpected(error(IdentityError::Kind::keyringUnavailable));
        if (read.status == SecretStore::Status::notFound || read.secret.isEmpty()) {
            endSession();
            co_return std::unexpected(error(IdentityError::Kind::rejected));
        }
        m_refreshToken = read.secret;
    }

    QList<QPair<QString, QString>> form;
    form.append({ QStringLiteral("grant_type"), QStringLiteral("refresh_token") });
    form.append({ QStringLiteral("refresh_token"), *m_refreshToken });
    // A refused refresh grant carries the standard rejected message.
    const auto reply = co_await post(std::move(form), error(IdentityError::Kind::rejected).message);
    if (stale()) co_return std::unexpected(error(IdentityError::Kind::notSignedIn));
    if (!reply) {
        if (reply.error().kind == IdentityError::Kind::rejected)
            endSession(); // the refresh token is no longer good: the session is over
        co_return std::unexpected(reply.error());
    }

    // OpenID Connect Core section 12.2: the renewed ID token is in "id_token"; a new refresh
    // token may replace the old one.
    Json::Reader reader(*reply);
    const QString idToken = reader.required(u"id_token", Json::toString);
    const auto rotated = reader.optional(u"refresh_token", Json::toString);
    const auto tokenClaims = claims(idToken);
    // The renewed token must belong to the signed-in uid. A token for another subject counts as
    // badResponse, and the old ID token stays in place.
    if (!reader.ok() || !tokenClaims || !m_user || tokenClaims->uid != m_user->uid)
        co_return std::unexpected(error(IdentityError::Kind::badResponse));

    m_idToken = idToken;
    m_expiresAt = tokenClaims->expiresAt;
    // Only the e-mail can change on refresh. A change is saved to the settings and signalled.
    if (m_user->email != tokenClaims->email) {
        m_user->email = tokenClaims->email;
        storeUser();
        notifyStateChanged();
    }
    // m_refreshToken is replaced before the keyring write, so later refreshes use the rotated
    // token even if the write fails. That failure is still reported as keyringUnavailable,
    // although the new ID token is already in place.
    if (rotated && !rotated->isEmpty() && rotated != m_refreshToken) {
        m_refreshToken = *rotated;
        const auto stored = co_await m_secrets->write(refreshTokenKey, *rotated);
        if (stale()) co_return std::unexpected(error(IdentityError::Kind::notSignedIn));
        if (stored != SecretStore::Status::ok)
            co_return std::unexpected(error(IdentityError::Kind::keyringUnavailable));
    }
    co_return idToken;
}

} // namespace vantorel
