#pragma once

#include "app/AccountFeed.h"

namespace vantorel {

class CloudAccount;

// The cloud account as the application model sees it.
class CloudAccountFeed final : public AccountFeed {
    Q_OBJECT
public:
    // `account` must outlive the feed.
    explicit CloudAccountFeed(CloudAccount& account, QObject* parent = nullptr);

    std::optional<QString> userID() const override;
    // The account knows its user from the moment it is built: the identity is kept in the
    // settings, so a locked keyring never hides it.
    bool identityKnown() const override { return true; }
    const QList<AlertOccurrence>& events() const override;
    bool hasRefreshedCalendars() const override;
    QCoro::Task<> refresh() override;
    void shutdown() override;

private:
    CloudAccount& m_account;
};

} // namespace vantorel
