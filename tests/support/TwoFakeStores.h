#pragma once

// Header only: for the test programs that link the calendar service (sources/).
#include "sources/CalendarService.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeSystemHandoff.h"

#include <memory>

namespace vantorel::test {

// The calendar service over two fake stores, as the application reads the calendar folder and
// the desktop's calendar service. As at a first start with neither there: the folder not made
// yet, the service refusing nothing but not running. Tests change the fakes and refresh.
struct TwoFakeStores {
    // Texts name GNOME's places unless `names` says otherwise, whatever desktop runs the tests.
    TwoFakeStores(const QString& folder, const UserDefaults& defaults, const Clock& clock,
        DesktopNames names = DesktopNames(DesktopNames::Desktop::gnome))
    {
        auto f = std::make_unique<vantorel::testing::FakeCalendarStore>();
        auto d = std::make_unique<vantorel::testing::FakeCalendarStore>();
        this->folder = f.get();
        desktop = d.get();
        f->folderPath = folder;
        f->eventStatus = f->reminderStatus = CalendarAuthorizationStatus::notDetermined;
        d->present = false;
        std::vector<CalendarServiceStore> stores;
        stores.push_back({ std::move(f), QStringLiteral("the calendar folder") });
        stores.push_back({ std::move(d), QStringLiteral("the desktop calendar service") });
        service = std::make_unique<CalendarService>(
            std::move(stores), std::make_unique<vantorel::testing::FakeSystemHandoff>(), defaults, clock, names);
    }

    vantorel::testing::FakeCalendarStore* folder = nullptr;
    vantorel::testing::FakeCalendarStore* desktop = nullptr;
    std::unique_ptr<CalendarService> service;
};

} // namespace vantorel::test
