#pragma once

#include <QCoroTask>
#include <QString>

namespace vantorel {

// A place for secrets that outlives the process: the desktop keyring. There is no fallback to
// a plain file: when the keyring cannot be used, the operation says so.
class SecretStore {
public:
    enum class Status {
        ok,
        notFound, // the keyring works and holds no such secret
        unavailable, // locked, refused by the user, or no keyring service at all
    };
    struct ReadResult {
        Status status = Status::unavailable;
        QString secret;
    };

    virtual ~SecretStore() = default;

    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    virtual QCoro::Task<Status> write(QString key, QString secret) = 0;
    // Removing a secret that is not there is `ok`.
    virtual QCoro::Task<Status> remove(QString key) = 0;
};

} // namespace vantorel
