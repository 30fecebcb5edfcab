#include "platform/RuntimeFolder.h"

#include "platform/PlatformLog.h"

namespace vantorel::RuntimeFolder {

QString of(const QProcessEnvironment& environment)
{
    const QString folder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return folder.startsWith(u'/') ? folder : QString();
}

void ignoreRelative()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || folder.startsWith(u'/')) return;
    qCWarning(platformLog).noquote()
        << QStringLiteral("XDG_RUNTIME_DIR (%1) is not an absolute path: it is ignored").arg(folder);
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace vantorel::RuntimeFolder
