/*
 * Serves secrets from the in-memory hash. When status is anything but ok, every call returns that
 * status without touching the hash or the logs.
 */
#include "support/FakeSecretStore.h"

namespace vantorel::test {

QCoro::Task<SecretStore::ReadResult> FakeSecretStore::read(QString key)
{
    if (status != Status::ok) co_return ReadResult { status, {} };
    const auto it = secrets.constFind(key);
    // A missing key is notFound, with an empty secret.
    if (it == secrets.constEnd()) co_return ReadResult { Status::notFound, {} };
    co_return ReadResult { Status::ok, *it };
}

QCoro::Task<SecretStore::Status> FakeSecretStore::write(QString key, QString secret)
{
    if (status != Status::ok) co_return status;
    writes.append(key);
    secrets.insert(key, secret);
    co_return Status::ok;
}

QCoro::Task<SecretStore::Status> FakeSecretStore::remove(QString key)
{
    if (status != Status::ok) co_return status;
    // Removing an absent key is still logged and still reports ok.
    removals.append(key);
    secrets.remove(key);
    co_return Status::ok;
}

} // namespace vantorel::test
