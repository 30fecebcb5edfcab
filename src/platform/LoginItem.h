#pragma once

#include "platform/Fallible.h"

#include <QString>
#include <expected>

namespace vantorel {

// The application's registration to open when the user logs in.
class LoginItem {
public:
    enum class Status {
        notRegistered,
        enabled,
        // Registered, but the user still has to allow it in the system's settings.
        requiresApproval,
    };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    // The error's description on failure.
    virtual Fallible<> registerItem() = 0;
    virtual Fallible<> unregisterItem() = 0;
    // Opens the place in the system's settings where login items are allowed.
    virtual void openLoginItemsSettings() = 0;
};

} // namespace vantorel
