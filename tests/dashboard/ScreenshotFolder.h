#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace vantorel::test {

// Where the dashboard's pictures for people go: tests/dashboard/screenshots in the build folder.
inline QString screenshotFolder()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(path);
    return path;
}

} // namespace vantorel::test
