#pragma once

#include "platform/Fallible.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <coroutine>
#include <memory>

namespace vantorel {

// A notification centre in memory. Answers at once, except `add` while `holdAdds` is set: then
// each post waits until the test calls `releaseAdds`.
class FakeNotificationCenter final : public NotificationCenter {
public:
    ~FakeNotificationCenter() override;

    NotificationAuthorization authorization = NotificationAuthorization::authorized;
    // Set: `requestAuthorization` fails with this description; else it grants `grantedAs`.
    std::optional<QString> requestFailure;
    NotificationAuthorization grantedAs = NotificationAuthorization::authorized;
    // Set: `add` fails with this description.
    std::optional<QString> addFailure;
    bool holdAdds = false;

    QList<NotificationRequest> pending;
    QList<NotificationRequest> delivered;
    // Every call, in order: "status", "request", "add <id>", "pending", "delivered",
    // "removePending <ids>", "removeDelivered <ids>".
    QStringList calls;

    QCoro::Task<NotificationAuthorization> authorizationStatus() override;
    QCoro::Task<Fallible<>> requestAuthorization() override;
    QCoro::Task<Fallible<>> add(NotificationRequest request) override;
    QCoro::Task<QList<NotificationRequest>> pendingRequests() override;
    QCoro::Task<QList<NotificationRequest>> deliveredNotifications() override;
    void removePendingRequests(const QStringList& identifiers) override;
    void removeDeliveredNotifications(const QStringList& identifiers) override;

    void releaseAdds();
    qsizetype heldAdds() const { return m_held.size(); }
    QStringList deliveredIDs() const;

private:
    struct Hold {
        std::coroutine_handle<> waiter;
        bool released = false;
    };
    // Copyable: the coroutine machinery may copy an awaiter it is given.
    struct HoldAwaiter {
        std::shared_ptr<Hold> hold;
        bool await_ready() const noexcept { return hold->released; }
        void await_suspend(std::coroutine_handle<> h) noexcept { hold->waiter = h; }
        void await_resume() const noexcept { }
    };
    QList<std::shared_ptr<Hold>> m_held;
};

} // namespace vantorel
