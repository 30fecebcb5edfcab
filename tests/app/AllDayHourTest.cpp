// The hour at which an item without a time of day alerts, as the user picks it in the settings.
#include "engine/AlertRules.h"
#include "engine/Json.h"
#include "platform/SettingsKeys.h"
#include "support/ModelHarness.h"

#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

class AllDayHour : public ModelFixture {
protected:
    void writeFile(const QString& name, const QString& component)
    {
        QFile file(root + QStringLiteral("/work/") + name + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n%1END:VCALENDAR\r\n")
                       .arg(component)
                       .toUtf8());
    }

    std::optional<TimePoint> upcomingDate(const QString& title) const
    {
        for (const AlertOccurrence& o : app->model.upcoming())
            if (o.title == title) return o.date;
        return std::nullopt;
    }
};

// A fresh install places a holiday and a dateless reminder at 09:00. The user's pick moves them at
// once, whatever hour is picked first: midnight too, which a model that took a missing hour for 0
// saw as no change, so the calendars kept 09:00 until their next refresh.
TEST_F(AllDayHour, APickedHourMovesItemsWithoutATimeAtOnce)
{
    AlertRules rules;
    rules.includeAllDayEvents = true;
    rules.includeDateOnlyReminders = true;
    defaults.set(UserSettings::alertRules, Json::compact(rules.toJson()));
    writeFile(QStringLiteral("holiday"),
        QStringLiteral("BEGIN:VEVENT\r\nUID:holiday\r\nSUMMARY:Holiday\r\nDTSTART;VALUE=DATE:20261204\r\n"
                       "DTEND;VALUE=DATE:20261205\r\nEND:VEVENT\r\n"));
    writeFile(QStringLiteral("bins"),
        QStringLiteral("BEGIN:VTODO\r\nUID:bins\r\nSUMMARY:Bins\r\nDUE;VALUE=DATE:20261204\r\nEND:VTODO\r\n"));
    constexpr TimePoint tomorrow = 818'035'200; // 2026-12-04 00:00 UTC
    launch();
    ASSERT_EQ(upcomingDate(QStringLiteral("Holiday")), tomorrow + 9 * 3600);
    ASSERT_EQ(upcomingDate(QStringLiteral("Bins")), tomorrow + 9 * 3600);

    struct Pick {
        Setting<qint64> setting;
        const char* title;
        qint64 hour;
    };
    const Pick picks[] = {
        { UserSettings::allDayEventHour, "Holiday", 0 },
        { UserSettings::allDayEventHour, "Holiday", 23 },
        { UserSettings::allDayReminderHour, "Bins", 0 },
        { UserSettings::allDayReminderHour, "Bins", 7 },
    };
    for (const Pick& pick : picks) {
        ASSERT_TRUE(defaults.set(pick.setting, pick.hour));
        settle();
        finishRefreshes(app->model);
        at(T);
        EXPECT_EQ(upcomingDate(QLatin1String(pick.title)), tomorrow + double(pick.hour) * 3600)
            << pick.title << " at " << pick.hour;
    }
}

} // namespace
} // namespace vantorel::test
