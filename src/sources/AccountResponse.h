#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>

namespace vantorel {

// The reply of "GET v1/account": the alert preferences kept with the account.
struct AccountResponse {
    struct Settings {
        QList<qint64> leadMinutes;
        bool soundEnabled = true;
        QStringList selectedCalendars; // empty: every calendar alerts

        bool operator==(const Settings&) const = default;
    };

    Settings settings;
    std::optional<QStringList> providers;

    static std::optional<AccountResponse> decoded(const QByteArray& body);

    bool operator==(const AccountResponse&) const = default;
};

} // namespace vantorel
