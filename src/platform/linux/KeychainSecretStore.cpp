/*
 * Keeps secrets in the desktop keyring through QtKeychain, with one job for each call. makeJob
 * sets a job up for the service and key, run starts it and waits for its finished signal, and
 * statusOf maps its error to ok, notFound or unavailable. Each job is held by a unique_ptr that
 * deletes it through the event loop, so the job is still alive while its result is read after the
 * await.
 */
#include "platform/linux/KeychainSecretStore.h"

#include <QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace vantorel {

namespace {

struct JobDeleter {
    // Deletion goes through the event loop, so a job released while its finished signal is still
    // being emitted is not freed in the middle of the emission.
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <class JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    // Auto-delete is off because the unique_ptr owns the job; both deleting it would free it
    // twice.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<QKeychain::Error> run(QKeychain::Job* job)
{
    // A job may finish inside start() when there is no keyring at all.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished] { *finished = true; });
    job->start();
    // The await happens only if the job has not finished yet, because waiting for a signal already
    // emitted would never resume.
    if (!*finished) co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

SecretStore::Status statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::notFound;
    default:
        return SecretStore::Status::unavailable;
    }
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<SecretStore::ReadResult> KeychainSecretStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    const Status status = statusOf(co_await run(job.get()));
    co_return ReadResult { status, status == Status::ok ? job->textData() : QString() };
}

QCoro::Task<SecretStore::Status> KeychainSecretStore::write(QString key, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    co_return statusOf(co_await run(job.get()));
}

QCoro::Task<SecretStore::Status> KeychainSecretStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    const Status status = statusOf(co_await run(job.get()));
    // Removing a key that is not stored counts as success, so removing twice gives ok both times.
    co_return status == Status::notFound ? Status::ok : status;
}

} // namespace vantorel
