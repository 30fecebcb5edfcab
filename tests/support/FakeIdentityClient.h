#pragma once

#include "platform/IdentityClient.h"

#include <QStringList>

namespace vantorel::test {

// An identity client whose answers the test sets. Changes of the user made through it are
// posted to the state listeners as the real client does.
class FakeIdentityClient : public IdentityClient {
    Q_OBJECT
public:
    using IdentityClient::IdentityClient;

    // Makes `user` current and tells the listeners when it differs from before.
    void setUser(std::optional<IdentityUser> user);

    // What idToken() answers while a user is signed in.
    std::expected<QString, IdentityError> token = QStringLiteral("header.payload.signature");
    // What signIn() answers; on success the user becomes current.
    std::expected<IdentityUser, IdentityError> signInResult
        = IdentityUser { QStringLiteral("uid-1"), std::nullopt };
    // When set, signIn() waits for releaseSignIn() before answering.
    bool holdSignIn = false;
    // What signOut() answers; on success nobody is signed in.
    std::expected<void, IdentityError> signOutResult;

    // What was asked of it.
    QList<bool> tokenRequests; // the forceRefresh flag of each idToken() call
    QStringList customTokens; // each signIn() argument
    int signOutCalls = 0;

    void releaseSignIn() { emit signInReleased(); }

    std::optional<IdentityUser> currentUser() const override { return m_user; }
    QCoro::Task<std::expected<QString, IdentityError>> idToken(bool forceRefresh = false) override;
    QCoro::Task<std::expected<IdentityUser, IdentityError>> signIn(QString customToken) override;
    std::expected<void, IdentityError> signOut() override;

signals:
    void signInReleased();

private:
    std::optional<IdentityUser> m_user;
};

} // namespace vantorel::test
