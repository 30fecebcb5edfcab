#pragma once

#include "platform/SecretStore.h"

namespace vantorel {

// Secrets in the desktop keyring (the freedesktop Secret Service or KWallet) through QtKeychain,
// under one service name. The library's plain-text fallback stays off.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("vantorel"));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<Status> write(QString key, QString secret) override;
    QCoro::Task<Status> remove(QString key) override;

private:
    QString m_service;
};

} // namespace vantorel
