#pragma once

#include "platform/Fallible.h"
#include "platform/LoginItem.h"

#include <optional>

namespace vantorel::test {

// A login item whose status and failures the test sets; counts what was asked of it.
class FakeLoginItem : public LoginItem {
public:
    Status status() const override { return current; }
    Fallible<> registerItem() override
    {
        ++registerCalls;
        if (failure) return std::unexpected(*failure);
        current = statusAfterRegister;
        return {};
    }
    Fallible<> unregisterItem() override
    {
        ++unregisterCalls;
        if (failure) return std::unexpected(*failure);
        current = Status::notRegistered;
        return {};
    }
    void openLoginItemsSettings() override { ++settingsOpened; }

    Status current = Status::notRegistered;
    Status statusAfterRegister = Status::enabled;
    std::optional<QString> failure;
    int registerCalls = 0;
    int unregisterCalls = 0;
    int settingsOpened = 0;
};

} // namespace vantorel::test
