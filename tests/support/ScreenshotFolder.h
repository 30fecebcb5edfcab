#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

namespace vantorel::test {

// Where a test program's pictures for people go: screenshots/ next to it in the build folder.
inline QString screenshotFolder()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(path);
    return path;
}

// A picture's file there, for the light or the dark palette.
inline QString screenshotFile(const QString& name, bool dark)
{
    return screenshotFolder() + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
}

} // namespace vantorel::test
