#pragma once

#include "SettingsFixture.h"
#include "app/ChimeNotificationService.h"
#include "app/ChimeStore.h"
#include "engine/ChimeSchedule.h"
#include "platform/ResourceBundle.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "support/FakeClock.h"
#include "support/FakeNotificationCenter.h"
#include "support/FakeSystemHandoff.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace vantorel::test {

// The real chime store and notification service beside the rule store, over the settings file
// in a private folder, reopened from disk on demand. Only the desktop's notification permission
// and its settings hand-off are doubles.
class ChimeFixture : public SettingsFixture {
public:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        open();
    }

    void open()
    {
        notifications.reset();
        chimes.reset();
        SettingsFixture::open();
        chimes = std::make_unique<ChimeStore>(*defaults);
        notifications = std::make_unique<ChimeNotificationService>(center, *defaults, ResourceBundle::main(), DesktopNames(DesktopNames::Desktop::other));
    }

    // What a fresh process reads from the file.
    QList<ChimeSchedule> reopened() const
    {
        UserDefaults fresh(path());
        return ChimeStore(fresh).schedules();
    }
    QJsonArray storedJson() const
    {
        UserDefaults fresh(path());
        const auto data = fresh.data(SettingsKeys::chimeSchedules);
        return data ? QJsonDocument::fromJson(*data).array() : QJsonArray();
    }

    // Puts schedules in the file as stored data, unchecked, and opens the store over them.
    void seed(const QList<ChimeSchedule>& list)
    {
        QJsonArray array;
        for (const ChimeSchedule& s : list) array.append(*s.toJson());
        notifications.reset();
        chimes.reset();
        store.reset();
        defaults.reset();
        {
            UserDefaults raw(path());
            raw.setData(SettingsKeys::chimeSchedules, QJsonDocument(array).toJson(QJsonDocument::Compact));
        }
        open();
    }

    static ChimeSchedule chime(const QString& title)
    {
        ChimeSchedule s;
        s.id = QUuid::createUuid();
        s.title = title;
        s.anchor = 800'000'040; // a whole minute, as the editor stores it
        s.minutesOfHour = { 0, 30 };
        return s;
    }

    FakeClock clock { 800'000'000 };
    FakeNotificationCenter center;
    testing::FakeSystemHandoff handoff;
    std::unique_ptr<ChimeStore> chimes;
    std::unique_ptr<ChimeNotificationService> notifications;
};

} // namespace vantorel::test
