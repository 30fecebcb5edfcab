#pragma once

// clang-format off
#include "calendar/EdsLibrary.h" // the service's headers come before Qt's
// clang-format on

#include "calendar/EdsCalendarSource.h"
#include "calendar/EdsCalendarStore.h"

#include <QPointer>
#include <QString>

namespace vantorel {

// The static functions GLib calls back, on the main thread, with the answers of the desktop's
// calendar service and the signals of its list of calendars, clients and views.
struct EdsCallbacks {
    // What an asynchronous call started for; checked before anything is touched.
    struct Ticket {
        QPointer<EdsCalendarStore> store;
        quint64 serial = 0;
        QString uid;
        quint64 read = 0; // the first read of a view: which one
    };

    // A serial not given before: what a callback or a wait started for is told apart by it.
    static quint64 newSerial();

    static EdsCalendarSource* sourceOf(const Ticket& t);

    static void registryReady(GObject*, GAsyncResult* result, gpointer data);
    static void sourcesChanged(ESourceRegistry*, ESource*, gpointer data);
    static void connected(GObject*, GAsyncResult* result, gpointer data);
    static void addressRead(GObject* object, GAsyncResult* result, gpointer data);
    static void zoneRead(GObject* object, GAsyncResult* result, gpointer data);
    static void backendDied(EClient*, gpointer data);
    static void backendError(EClient*, const gchar* message, gpointer data);
    // Asks for a view of the calendar's window (every incomplete to-do of a task list).
    static void openView(EdsCalendarSource* s);
    static void viewReady(GObject* object, GAsyncResult* result, gpointer data);
    static void objectsChanged(ECalClientView*, const GSList* objects, gpointer data);
    static void objectsRemoved(ECalClientView*, const GSList* ids, gpointer data);
    // Reads every part of an item again.
    static void reread(EdsCalendarSource* s, const QString& uid);
    static void reread(GObject* object, GAsyncResult* result, gpointer data);
    static void firstRead(GObject* object, GAsyncResult* result, gpointer data);
};

} // namespace vantorel
