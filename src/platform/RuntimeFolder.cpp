/*
 * Reads XDG_RUNTIME_DIR and treats a relative value as unset: `of` gives only an absolute value,
 * `ignoredBecause` says why a relative one is ignored, and `ignoreRelative` logs that and removes
 * it from the environment.
 */
#include "platform/RuntimeFolder.h"

#include "platform/PlatformLog.h"

namespace vantorel::RuntimeFolder {

QString of(const QProcessEnvironment& environment)
{
    const QString folder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // For example, "/run/user/7" is kept, while "run/user" reads as empty.
    return folder.startsWith(u'/') ? folder : QString();
}

QString ignoredBecause(const QProcessEnvironment& environment)
{
    const QString folder = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (folder.isEmpty() || folder.startsWith(u'/')) return {};
    return QStringLiteral("XDG_RUNTIME_DIR (%1) is not an absolute path: it is ignored, as the XDG base directory "
                          "rules have it")
        .arg(folder);
}

void ignoreRelative()
{
    const QString why = ignoredBecause();
    if (why.isEmpty()) return;
    qCWarning(platformLog).noquote() << why;
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace vantorel::RuntimeFolder
