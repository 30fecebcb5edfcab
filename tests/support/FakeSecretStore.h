#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QStringList>

namespace vantorel::test {

// Secrets in memory. Set `status` to `unavailable` to play a locked keyring: every operation
// then fails and changes nothing.
class FakeSecretStore : public SecretStore {
public:
    QHash<QString, QString> secrets;
    Status status = Status::ok;
    QStringList writes; // keys written, in order
    QStringList removals;

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString secret) override;
    QCoro::Task<Status> remove(QString key) override;
};

} // namespace vantorel::test
