/*
 * A tray that reports the host and colours given at construction; both are public fields, so a
 * test can change them later and the getters read them back.
 */
#pragma once

#include "platform/SystemTray.h"

namespace vantorel::test {

// A tray of the test's choosing.
class FakeSystemTray final : public SystemTray {
public:
    explicit FakeSystemTray(Host host = Host::statusNotifier, std::optional<Colors> colors = std::nullopt)
        : m_host(host)
        , m_colors(std::move(colors))
    {
    }

    Host host() const override { return m_host; }
    std::optional<Colors> colors() const override { return m_colors; }

    Host m_host;
    std::optional<Colors> m_colors;
};

} // namespace vantorel::test
