#pragma once

#include "calendar/CalendarFolderStore.h"
#include "support/TestPrinters.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cctype>
#include <memory>
#include <string>

namespace vantorel::testing {

// Reads the text as Latin-1 and parses it with Qt's ISO date form, so "2026-03-10T00:00:00Z" is
// midnight UTC.
inline TimePoint at(const char* iso)
{
    return TimePoints::fromDateTime(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate));
}

inline QString iso(TimePoint t)
{
    // Always printed in UTC with a literal Z, so a 09:00 Berlin time in March comes out as
    // "…T08:00:00Z".
    return TimePoints::toDateTime(t, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

// The events' titles, sorted.
inline QStringList sortedTitles(const QList<CalendarStoreEvent>& events)
{
    QStringList out;
    for (const auto& e : events)
        out.append(e->title.value_or(QString()));
    out.sort();
    return out;
}

// A calendar file around the given components.
inline QByteArray calendar(const QByteArray& body)
{
    // The body goes in as it is, so each of its lines must already end in CRLF.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + body + "END:VCALENDAR\r\n";
}

inline QByteArray event(const QByteArray& lines)
{
    return calendar("BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n");
}
inline QByteArray todo(const QByteArray& lines)
{
    return calendar("BEGIN:VTODO\r\n" + lines + "END:VTODO\r\n");
}

// A test's name for a case of a table: its `name`, every character but letters and digits as '_'.
inline std::string caseName(const char* name)
{
    std::string n = name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

template <typename T> T await(QCoro::Task<T> task)
{
    // Blocks the test until the coroutine ends, running the event loop meanwhile so the store's
    // queued work can finish.
    return QCoro::waitFor(std::move(task));
}

class CalendarFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QStringLiteral("/calendars");
        QDir().mkpath(root);
    }

    void write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = root + u'/' + relative;
        // Makes the parent folders, so "chores/a.ics" also creates the "chores" calendar folder.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // Truncate, so rewriting with shorter text leaves no tail of the old bytes.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QByteArray read(const QString& relative)
    {
        QFile f(root + u'/' + relative);
        // A missing or unreadable file reads as empty rather than failing the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<CalendarFolderStore> open(const QStringList& addresses = {})
    {
        auto store = std::make_unique<CalendarFolderStore>(root);
        store->setUserAddresses(addresses);
        // Lifetimes of zero keep no earlier scan for reuse; tests that need a scan kept set longer
        // lifetimes after opening.
        store->setScanLifetime(0);
        store->setWatchedScanLifetime(0);
        return store;
    }

    QList<CalendarStoreEvent> eventsIn(
        CalendarFolderStore& store, TimePoint from, TimePoint to, const QTimeZone& zone = QTimeZone::utc())
    {
        QStringList ids;
        for (const auto& c : store.calendars(CalendarEntityType::event))
            ids.append(c.identifier);
        // Passes every event calendar's identifier, so no calendar of the folder is left out.
        return store.events(from, to, ids, zone);
    }

    QList<CalendarStoreReminder> remindersIn(
        CalendarFolderStore& store, TimePoint from, TimePoint to, const QTimeZone& zone = QTimeZone::utc())
    {
        QStringList ids;
        for (const auto& c : store.calendars(CalendarEntityType::reminder))
            ids.append(c.identifier);
        return await(store.incompleteReminders(from, to, ids, zone));
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    // The calendar root inside dir; a test may point it elsewhere before writing or opening.
    QString root;
};

} // namespace vantorel::testing
