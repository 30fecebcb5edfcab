#pragma once

// The service's headers come before Qt's: GLib names a structure member "signals".
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include "CalendarFolderFixture.h"
#include "calendar/EdsCalendarStore.h"
#include "support/CalendarServiceSession.h"

#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace vantorel::testing {

// Calendars and task lists made through the desktop calendar service's own library, read back
// through our store. Skips where the service cannot run at all.
class DesktopCalendars : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::CalendarServiceSession* session = test::CalendarServiceSession::instance();
        if (!session) GTEST_SKIP() << "the desktop calendar service cannot run here: "
                                   << test::CalendarServiceSession::unavailableReason().toStdString();
        GError* error = nullptr;
        registry = e_source_registry_new_sync(nullptr, &error);
        ASSERT_NE(registry, nullptr) << (error ? error->message : "");
    }

    void TearDown() override
    {
        for (ECalClient* c : clients)
            g_object_unref(c);
        for (ESource* s : sources)
            g_object_unref(s);
        if (registry) g_object_unref(registry);
    }

    // A new calendar (or task list), local unless another backend is named; its UID.
    QString addSource(const char* title, bool tasks = false, const char* color = nullptr, bool enabled = true,
        const char* backend = "local")
    {
        GError* error = nullptr;
        ESource* scratch = e_source_new(nullptr, nullptr, &error);
        e_source_set_parent(scratch, "local-stub");
        e_source_set_display_name(scratch, title);
        e_source_set_enabled(scratch, enabled);
        auto* extension = static_cast<ESourceSelectable*>(
            e_source_get_extension(scratch, tasks ? E_SOURCE_EXTENSION_TASK_LIST : E_SOURCE_EXTENSION_CALENDAR));
        e_source_backend_set_backend_name(E_SOURCE_BACKEND(extension), backend);
        if (color) e_source_selectable_set_color(extension, color);
        const bool ok = e_source_registry_commit_source_sync(registry, scratch, nullptr, &error);
        EXPECT_TRUE(ok) << (error ? error->message : "");
        if (error) g_error_free(error);
        const QString uid = QString::fromUtf8(e_source_get_uid(scratch));
        g_object_unref(scratch);
        return uid;
    }

    ESource* source(const QString& uid)
    {
        ESource* s = e_source_registry_ref_source(registry, uid.toUtf8().constData());
        if (s) sources.append(s);
        return s;
    }

    ECalClient* client(const QString& uid, bool tasks = false)
    {
        GError* error = nullptr;
        EClient* c = nullptr;
        ESource* s = source(uid);
        // The calendar factory learns of a new calendar a little after the registry, and one
        // that was just started again answers a little later: asked again until it knows it.
        // (guint32) -1: a local calendar is ready at once.
        const bool connected = QTest::qWaitFor(
            [&] {
                g_clear_error(&error);
                c = e_cal_client_connect_sync(
                    s, tasks ? E_CAL_CLIENT_SOURCE_TYPE_TASKS : E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error);
                return c != nullptr;
            },
            20000);
        EXPECT_TRUE(connected) << (error ? error->message : "");
        if (error) g_error_free(error);
        if (c) clients.append(E_CAL_CLIENT(c));
        return E_CAL_CLIENT(c);
    }

    // Puts every item of a calendar text into the calendar, zones included, as an import does.
    void receive(ECalClient* c, const QByteArray& text)
    {
        GError* error = nullptr;
        ICalComponent* calendar = i_cal_component_new_from_string(text.constData());
        ASSERT_NE(calendar, nullptr);
        const bool ok = e_cal_client_receive_objects_sync(c, calendar, E_CAL_OPERATION_FLAG_NONE, nullptr, &error);
        g_object_unref(calendar);
        EXPECT_TRUE(ok) << (error ? error->message : "");
        if (error) g_error_free(error);
    }

    // Replaces one part of an item (a whole item, or one instance of it with RECURRENCE-ID).
    void modify(ECalClient* c, const QByteArray& component, ECalObjModType mod = E_CAL_OBJ_MOD_ALL)
    {
        GError* error = nullptr;
        ICalComponent* item = i_cal_component_new_from_string(component.constData());
        ASSERT_NE(item, nullptr);
        const bool ok = e_cal_client_modify_object_sync(c, item, mod, E_CAL_OPERATION_FLAG_NONE, nullptr, &error);
        g_object_unref(item);
        EXPECT_TRUE(ok) << (error ? error->message : "");
        if (error) g_error_free(error);
    }

    void remove(ECalClient* c, const char* uid)
    {
        GError* error = nullptr;
        const bool ok = e_cal_client_remove_object_sync(
            c, uid, nullptr, E_CAL_OBJ_MOD_ALL, E_CAL_OPERATION_FLAG_NONE, nullptr, &error);
        EXPECT_TRUE(ok) << (error ? error->message : "");
        if (error) g_error_free(error);
    }

    // The item's main part as the service holds it now.
    QByteArray stored(ECalClient* c, const char* uid)
    {
        ICalComponent* item = nullptr;
        if (!e_cal_client_get_object_sync(c, uid, nullptr, &item, nullptr, nullptr) || !item) return {};
        gchar* text = i_cal_component_as_ical_string(item);
        QByteArray out(text);
        g_free(text);
        g_object_unref(item);
        return out;
    }

    // A store that has finished reading the given window.
    std::unique_ptr<EdsCalendarStore> open(TimePoint from, TimePoint to)
    {
        auto store = std::make_unique<EdsCalendarStore>();
        store->setChangeDelay(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return store->isSettled(); }, 20000));
        store->events(from, to, {}, QTimeZone::utc());
        EXPECT_TRUE(QTest::qWaitFor([&] { return store->isSettled(); }, 20000));
        return store;
    }

    // A new calendar holding a meeting ("Moving", 10 March 2026, 09:00 to 09:30 UTC) and a daily
    // series ("Series", at noon from 2 March, 20 times), and a store that has read [from, to).
    struct MeetingAndSeries {
        QString uid;
        QStringList ids;
        ECalClient* client = nullptr;
        std::unique_ptr<EdsCalendarStore> store;
    };
    MeetingAndSeries meetingAndSeries(const char* title, TimePoint from, TimePoint to)
    {
        MeetingAndSeries made;
        made.uid = addSource(title);
        made.ids = { QStringLiteral("eds:") + made.uid };
        made.client = client(made.uid);
        receive(made.client,
            event("UID:moving\r\nSUMMARY:Moving\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T093000Z\r\n"));
        receive(made.client,
            event("UID:series\r\nSUMMARY:Series\r\nDTSTART:20260302T120000Z\r\nDTEND:20260302T123000Z\r\n"
                  "RRULE:FREQ=DAILY;COUNT=20\r\n"));
        made.store = open(from, to);
        return made;
    }

    ESourceRegistry* registry = nullptr;
    QList<ESource*> sources;
    QList<ECalClient*> clients;
};

} // namespace vantorel::testing
