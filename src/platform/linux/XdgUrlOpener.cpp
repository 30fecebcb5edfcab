#include "platform/linux/XdgUrlOpener.h"

#include <QProcess>
#include <qcoro/qcoroprocess.h>

namespace vantorel {

XdgUrlOpener::XdgUrlOpener(QString program, std::chrono::milliseconds patience)
    : m_program(std::move(program))
    , m_patience(patience)
{
}

QCoro::Task<bool> XdgUrlOpener::open(Url url)
{
    auto* process = new QProcess;
    process->setProgram(m_program);
    // One argument, never through a shell; "--" is not understood by every opener, and a URL
    // with a scheme cannot start with "-".
    process->setArguments({ url.text() });
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    if (!co_await qCoro(*process).start()) {
        process->deleteLater();
        co_return false;
    }
    co_await qCoro(*process).waitForFinished(m_patience);
    if (process->state() != QProcess::NotRunning) {
        // Still running: leave it be and tidy up once it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    co_return opened;
}

} // namespace vantorel
