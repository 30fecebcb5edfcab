#pragma once

#include <QString>
#include <QUrl>

namespace vantorel::test {

// A bus address that makes the daemon's socket inside `folder`, so that the socket goes with the
// folder even when the daemon is killed.
inline QString busAddressIn(const QString& folder)
{
    return QStringLiteral("unix:dir=") + QString::fromLatin1(QUrl::toPercentEncoding(folder, "/*", "~"));
}

} // namespace vantorel::test
