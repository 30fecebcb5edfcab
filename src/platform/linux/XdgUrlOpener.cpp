#include "platform/linux/XdgUrlOpener.h"

#include "platform/linux/LinuxSystemHandoff.h"
#include "platform/linux/PortalOpenUri.h"

#include <QProcess>
#include <QStandardPaths>
#include <qcoro/qcoroprocess.h>

namespace vantorel {

XdgUrlOpener::XdgUrlOpener()
    : XdgUrlOpener(Options {})
{
}

XdgUrlOpener::XdgUrlOpener(Options options)
    : m_options(std::move(options))
{
}

QCoro::Task<Fallible<>> XdgUrlOpener::open(Url url, Started started)
{
    // The portal answers once the application was started: that is the outcome.
    if (co_await PortalOpenUri::offered(m_options.bus))
        co_return co_await PortalOpenUri::open(m_options.bus, url.text(), m_options.portalPatience);
    const auto application = DesktopApplication::forScheme(url.scheme().value_or(QString()));
    if (!application) co_return std::unexpected(QStringLiteral("No application was found for it."));
    co_return co_await launch(*application, QUrl(url.text()), std::move(started));
}

QCoro::Task<Fallible<>> XdgUrlOpener::launch(DesktopApplication application, QUrl address, Started started)
{
    const QString name = application.name;
    const auto command = application.exec.isEmpty() ? std::nullopt : LinuxSystemHandoff::commandLine(application.exec, { address });
    // An entry started over D-Bus, or one whose command cannot be read here: the desktop starts it.
    if (!command) co_return application.launch({ address });

    const QString program = QStandardPaths::findExecutable(command->first());
    if (program.isEmpty())
        co_return std::unexpected(QStringLiteral("%1 could not be started: %2 is not installed.").arg(name, command->first()));
    auto* process = new QProcess;
    process->setProgram(program);
    // One argument per address, never through a shell.
    process->setArguments(command->mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!co_await qCoro(*process).start()) {
        const QString why = process->errorString();
        process->deleteLater();
        co_return std::unexpected(QStringLiteral("%1 could not be started: %2.").arg(name, why));
    }
    co_await qCoro(*process).waitForFinished(m_options.settle);
    if (process->state() != QProcess::NotRunning) {
        if (started) started();
        co_await qCoro(*process).waitForFinished(std::max(m_options.probation - m_options.settle, std::chrono::milliseconds(0)));
    }
    if (process->state() != QProcess::NotRunning) {
        // The application at work: it is left to run, and tidied away once it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return Fallible<> {};
    }
    const bool clean = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    // A clean end at once is an application that handed the address to its running instance.
    if (clean) co_return Fallible<> {};
    co_return std::unexpected(QStringLiteral("%1 quit with an error.").arg(name));
}

} // namespace vantorel
