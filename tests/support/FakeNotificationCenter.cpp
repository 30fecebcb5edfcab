/*
 * Keeps notifications in the lists pending and delivered, logs every call to calls, and answers at
 * once. While holdAdds is set, each add parks on a shared Hold in m_held until releaseAdds frees
 * them in order; failures and delivery are applied only after that release.
 */
#include "support/FakeNotificationCenter.h"

namespace vantorel {

FakeNotificationCenter::~FakeNotificationCenter()
{
    // Held posts are resumed rather than left suspended.
    releaseAdds();
}

QCoro::Task<NotificationAuthorization> FakeNotificationCenter::authorizationStatus()
{
    calls.append("status");
    co_return authorization;
}

QCoro::Task<Fallible<>> FakeNotificationCenter::requestAuthorization()
{
    calls.append("request");
    if (requestFailure) co_return std::unexpected(*requestFailure);
    // Later authorizationStatus calls report the granted value.
    authorization = grantedAs;
    co_return Fallible<>();
}

QCoro::Task<Fallible<>> FakeNotificationCenter::add(NotificationRequest request)
{
    calls.append("add " + request.identifier);
    if (holdAdds) {
        // Shared by m_held and the awaiter, so either side can outlive the other.
        auto hold = std::make_shared<Hold>();
        m_held.append(hold);
        // Named, not a temporary: g++ 12 mishandles temporaries inside co_await expressions.
        HoldAwaiter gate { hold };
        co_await gate;
    }
    // Read after the release, so a failure set while a post is held still applies to it.
    if (addFailure) co_return std::unexpected(*addFailure);
    // Posting the same identifier twice leaves one entry, the newer one, at the end of delivered.
    delivered.removeIf([&](const NotificationRequest& r) { return r.identifier == request.identifier; });
    delivered.append(request);
    co_return Fallible<>();
}

QCoro::Task<QList<NotificationRequest>> FakeNotificationCenter::pendingRequests()
{
    calls.append("pending");
    // A copy spelled out: g++ 12 moves a member named in co_return.
    co_return QList<NotificationRequest>(pending);
}

QCoro::Task<QList<NotificationRequest>> FakeNotificationCenter::deliveredNotifications()
{
    calls.append("delivered");
    co_return QList<NotificationRequest>(delivered);
}

void FakeNotificationCenter::removePendingRequests(const QStringList& identifiers)
{
    calls.append("removePending " + identifiers.join(','));
    // Identifiers not found are ignored.
    pending.removeIf([&](const NotificationRequest& r) { return identifiers.contains(r.identifier); });
}

void FakeNotificationCenter::removeDeliveredNotifications(const QStringList& identifiers)
{
    calls.append("removeDelivered " + identifiers.join(','));
    delivered.removeIf([&](const NotificationRequest& r) { return identifiers.contains(r.identifier); });
}

void FakeNotificationCenter::releaseAdds()
{
    while (!m_held.isEmpty()) {
        const std::shared_ptr<Hold> hold = m_held.takeFirst();
        // Set before resuming, so a post that has not yet suspended passes straight through
        // await_ready.
        hold->released = true;
        if (auto h = std::exchange(hold->waiter, {})) h.resume();
    }
}

QStringList FakeNotificationCenter::deliveredIDs() const
{
    QStringList ids;
    for (const NotificationRequest& r : delivered)
        ids.append(r.identifier);
    return ids;
}

} // namespace vantorel
