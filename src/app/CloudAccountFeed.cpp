/*
 * Adapts a cloud account to the feed interface. Each query and action is passed straight to the
 * account, and the account's change signals are re-emitted as the feed's own.
 */
#include "app/CloudAccountFeed.h"

#include "sources/CloudAccount.h"

namespace vantorel {

CloudAccountFeed::CloudAccountFeed(CloudAccount& account, QObject* parent)
    : AccountFeed(parent)
    , m_account(account)
{
    // Signal-to-signal connections: listeners of the feed hear the account's changes without
    // knowing the account.
    connect(&account, &CloudAccount::userIDChanged, this, &AccountFeed::userIDChanged);
    connect(&account, &CloudAccount::eventsChanged, this, &AccountFeed::eventsChanged);
    connect(
        &account, &CloudAccount::accountAlertPreferencesApplied, this, &AccountFeed::alertPreferencesApplied);
}

std::optional<QString> CloudAccountFeed::userID() const
{
    return m_account.userID();
}

const QList<AlertOccurrence>& CloudAccountFeed::events() const
{
    return m_account.events();
}

bool CloudAccountFeed::hasRefreshedCalendars() const
{
    return m_account.hasRefreshedCalendars();
}

QCoro::Task<> CloudAccountFeed::refresh()
{
    return m_account.refresh();
}

void CloudAccountFeed::shutdown()
{
    m_account.shutdown();
}

} // namespace vantorel
