#pragma once

// clang-format off
#include "calendar/EdsLibrary.h" // the service's headers come before Qt's
// clang-format on

#include "calendar/CalendarItemRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <libical/ical.h>
#include <memory>
#include <optional>

namespace vantorel {

class EdsCalendarStore;

// One calendar or task list of the desktop's calendar service, with its client, the view that
// follows it and the items read through them.
struct EdsCalendarSource {
    // A calendar is "eds:" and its source's UID, an item "eds:", that UID, "/" and the item's UID.
    static inline const QString prefix = QStringLiteral("eds:");

    EdsCalendarStore* store = nullptr;
    ESource* source = nullptr;
    quint64 serial = 0; // tells a callback whether the source it started for is still this one
    QString uid;
    bool tasks = false;
    QString title;
    QString account;
    std::optional<QString> color;
    bool subscribed = false;
    bool readOnly = false;
    QString address; // the calendar's own address, normalised; empty when unknown
    GCancellable* cancellable = eds->g_cancellable_new();
    ECalClient* client = nullptr;
    ECalClientView* view = nullptr;
    enum class State { connecting, reading, ready, failed } state = State::connecting;
    QString failure;
    bool lost = false; // its client went with the service: connected again after a wait
    int retries = 0; // connections tried since it was lost
    quint64 retry = 0; // the wait under way; a newer one (or a connection) makes it moot
    bool viewPending = false; // a view for a new window was asked for
    QByteArray query; // the view's, for the first read of what it matches
    quint64 reads = 0; // tells the first read's answer whether its view is still the one
    bool initial = false; // the view runs and what it matches is being read
    GSList* held = nullptr; // that read's parts (owned), until the zones they name are in
    QHash<QString, std::shared_ptr<const CalendarItemRecord>> items; // by UID
    QSet<QString> rereads; // items to read again by UID
    QSet<QString> reading; // items being read again
    QHash<QByteArray, ICalTimezone*> zones; // the service's zone by TZID (a reference); none for the system's
    QHash<QByteArray, QSet<QString>> zoneWaiters; // zones being read, and the items to read again then
    QHash<QString, QByteArray> handedOut; // to-do text as `reminder` last read it, by UID

    EdsCalendarSource() = default;
    EdsCalendarSource(const EdsCalendarSource&) = delete;
    EdsCalendarSource& operator=(const EdsCalendarSource&) = delete;
    ~EdsCalendarSource();

    void dropView();
    void dropClient();
    void dropHeld();
    void dropZones();
    // Forgets the client and everything asked of it: answers still under way are for an older
    // serial and are dropped. The items stay until a new view has been read.
    void forgetClient();

    QString calendarIdentifier() const { return prefix + uid; }
    QString itemIdentifier(const QString& itemUid) const { return prefix + uid + u'/' + itemUid; }

    // One line for a call to the service that failed: what was asked of this calendar, and the
    // service's reason (never an item's content).
    void logFailure(const char* what, const QString& why) const;

    // The service's definition of a TZID the system does not know, as read before; none for the
    // system's own zones, for those the service does not know and for those not read yet.
    ICalTimezone* zone(const QByteArray& tzid) const { return zones.value(tzid, nullptr); }
    // Asks the service for a zone; the item is read again once it is in.
    void readZone(const QByteArray& tzid, const QString& itemUid);
    // TZIDs a component and the ones inside it name that neither the system knows nor the
    // service was asked for yet.
    void addUnknownZones(icalcomponent* c, QSet<QByteArray>& unknown) const;
    // The VTIMEZONE text of a TZID the system does not know, as the service holds it.
    QByteArray zoneText(const QByteArray& tzid);
    // One calendar text holding the given parts of an item and the zones they name.
    QByteArray calendarText(const QList<QByteArray>& parts);
    // The definitions of the zones a component and the ones inside it name, for those the
    // system does not know.
    void addZoneDefinitions(icalcomponent* c, QHash<QByteArray, icalcomponent*>& definitions);

    // Keeps an item from every part of it, as the service parsed them. An item naming zones the
    // service has not given yet is read again once they are in.
    void keep(const QString& itemUid, const QList<ICalComponent*>& parts);
    // Keeps an item from every part of it the service gave.
    void keepParts(const QString& itemUid, GSList* components);
    // Reads every part of an item again, waiting for the answer: only for `reminder` and
    // `saveCompletedReminder`, whose answers the caller takes at once.
    void reread(const QString& itemUid);
    // Whether a component is one part of several: a repeating item, or a moved instance of one.
    static bool isParted(ICalComponent* component);
    // Objects the view added or changed: a single item is kept as given and a repeating one is
    // read again whole by UID. While the first read is under way, every item changed is read
    // again after it: its answer may be older than the change.
    void take(const GSList* objects);
    // What the view matches, read once it runs: every part of every item, so that each is kept
    // whole. Zones the service has not given yet are asked for first, once for the whole read,
    // and the parts held until they are in. Items the read does not hold lie outside the window
    // (or went meanwhile).
    void keepFirstRead();
    // After an answer: the items waiting for it are read again, and what changed is told.
    void answered();
};

} // namespace vantorel
