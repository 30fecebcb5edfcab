#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace vantorel::test {

// What /proc/<pid>/stat says after the command's closing parenthesis: the state, then the parent
// and the rest; empty once the process is gone.
inline QList<QByteArray> processStatus(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end < 0 ? QList<QByteArray> {} : line.mid(end + 2).split(' ');
}

// Gone, or ended and waiting only for its parent to learn of it.
inline bool processEnded(qint64 pid)
{
    const QList<QByteArray> status = processStatus(pid);
    return status.isEmpty() || status[0] == "Z";
}

// The processes whose environment holds `entry` ("NAME=value"), as given when they started.
inline QList<qint64> processesWith(const QByteArray& entry)
{
    QList<qint64> found;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(entry))
            found.append(pid);
    }
    return found;
}

} // namespace vantorel::test
