// The reference of the calendar folder's benchmarks: libical parsing a folder's files on the
// calling thread and nothing else.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <libical/ical.h>

namespace vantorel::bench {

// The calendar files under `root`, sorted.
inline QStringList calendarFilesOf(const QString& root)
{
    QStringList files;
    QDirIterator it(root, { QStringLiteral("*.ics") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// libical parsing every file: read, parse, free. Returns the bytes.
inline qint64 libicalParse(const QStringList& files)
{
    qint64 bytes = 0;
    for (const QString& name : files) {
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = f.readAll();
        bytes += text.size();
        icalcomponent* c = icalparser_parse_string(text.constData());
        benchmark::DoNotOptimize(c);
        icalcomponent_free(c);
    }
    return bytes;
}

} // namespace vantorel::bench
