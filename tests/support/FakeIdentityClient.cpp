/*
 * Carries out the identity calls against the user and answers the test has set, recording each
 * call's arguments. Sign-in can be held until releaseSignIn so a test can inspect the waiting
 * state.
 */
#include "support/FakeIdentityClient.h"

#include <QCoroSignal>

namespace vantorel::test {

void FakeIdentityClient::setUser(std::optional<IdentityUser> user)
{
    // Compared before the move, which would leave `user` emptied.
    const bool changed = user != m_user;
    m_user = std::move(user);
    if (changed) notifyStateChanged();
}

QCoro::Task<std::expected<QString, IdentityError>> FakeIdentityClient::idToken(bool forceRefresh)
{
    tokenRequests.append(forceRefresh);
    if (!m_user)
        co_return std::unexpected(
            IdentityError { IdentityError::Kind::notSignedIn, QStringLiteral("Not signed in.") });
    co_return token;
}

QCoro::Task<std::expected<IdentityUser, IdentityError>> FakeIdentityClient::signIn(QString customToken)
{
    customTokens.append(customToken);
    // The token was already recorded, so a test can see it while the call is held.
    if (holdSignIn) co_await qCoro(this, &FakeIdentityClient::signInReleased);
    // On failure the current user is left as it was.
    if (signInResult) setUser(*signInResult);
    co_return signInResult;
}

std::expected<void, IdentityError> FakeIdentityClient::signOut()
{
    ++signOutCalls;
    if (signOutResult) setUser(std::nullopt);
    return signOutResult;
}

} // namespace vantorel::test
