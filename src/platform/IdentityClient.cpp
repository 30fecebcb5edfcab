/*
 * Builds the desktop identity client from its configuration and keeps the listener registry that
 * subclasses notify through notifyStateChanged. Handles start at 1 and only grow, so a removed
 * handle is never given out again.
 */
#include "platform/IdentityClient.h"

#include "platform/linux/OAuthIdentityClient.h"

#include <QTimer>

namespace vantorel {

std::unique_ptr<IdentityClient> IdentityClient::fromConfiguration(
    const QByteArray& configuration, UserDefaults& defaults, const Clock& clock)
{
    const auto parsed = OAuthIdentityClient::Configuration::parse(configuration);
    if (!parsed) return nullptr;
    return std::make_unique<OAuthIdentityClient>(*parsed, defaults, clock);
}

IdentityClient::ListenerHandle IdentityClient::addStateListener(StateListener listener)
{
    const ListenerHandle handle = m_nextHandle++;
    m_listeners.emplace(handle, std::move(listener));
    return handle;
}

void IdentityClient::removeStateListener(ListenerHandle handle)
{
    m_listeners.erase(handle);
}

void IdentityClient::notifyStateChanged()
{
    // Posted, so that no listener runs inside the operation that changed the user.
    QTimer::singleShot(0, this, [this, user = currentUser()] {
        const auto listeners = m_listeners; // a listener may remove itself
        // Each listener is checked against the live map, so one removed by an earlier listener in
        // the same round is not called.
        for (const auto& [handle, listener] : listeners)
            if (m_listeners.contains(handle)) listener(user);
    });
}

} // namespace vantorel
