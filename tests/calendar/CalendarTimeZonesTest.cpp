#include "calendar/CalendarTimeZones.h"

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <memory>

using namespace vantorel;

namespace {

struct ZoneCase {
    const char* name;
    QByteArray tzid;
    const char* definition; // the file's VTIMEZONE, or none
    double offsetHours; // at noon on 10 March 2026, wall time minus UTC
};

const ZoneCase zoneCases[] = {
    { "SystemZone", "Europe/Berlin", nullptr, 1 },
    { "WindowsName", "W. Europe Standard Time", nullptr, 1 },
    { "FileDefined", "Office",
        "BEGIN:VTIMEZONE\r\nTZID:Office\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n",
        5.5 },
};

class ZonesAfterDroppingTheIndex : public ::testing::TestWithParam<ZoneCase> { };

// Records keep pointers into the zones after the batch that read them let go of its index by
// name: the zones stay, give the same times, and a name asked again still finds its zone.
TEST_P(ZonesAfterDroppingTheIndex, KeepTheZonesItemsPointInto)
{
    const ZoneCase& c = GetParam();
    std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> definition(
        c.definition ? icalparser_parse_string(c.definition) : nullptr, icalcomponent_free);
    ASSERT_EQ(c.definition != nullptr, definition != nullptr);
    const QDate day(2026, 3, 10);
    const QTime noon(12, 0);
    const double utcNoon = *CalendarZone { QTimeZone::utc(), nullptr }.moment(day, noon);

    auto zones = std::make_unique<CalendarTimeZones>();
    const CalendarZone* before = zones->zone(c.tzid, definition.get());
    ASSERT_NE(before, nullptr);
    zones->dropIndex();
    // Whatever the file gave is gone by now, as when its parse ended.
    definition.reset();

    ASSERT_TRUE(before->moment(day, noon).has_value());
    EXPECT_DOUBLE_EQ(utcNoon - *before->moment(day, noon), c.offsetHours * 3600);
    const auto wall = before->wallTime(*before->moment(day, noon));
    EXPECT_EQ(wall.first, day);
    EXPECT_EQ(wall.second, noon);

    // A file-defined name without its definition is not known (floating); the others find their
    // zone.
    const CalendarZone* after = zones->zone(c.tzid, nullptr);
    if (c.definition) {
        EXPECT_EQ(after, nullptr);
    } else {
        ASSERT_NE(after, nullptr);
        EXPECT_DOUBLE_EQ(utcNoon - *after->moment(day, noon), c.offsetHours * 3600);
    }
    // Still readable after the later lookups.
    EXPECT_DOUBLE_EQ(utcNoon - *before->moment(day, noon), c.offsetHours * 3600);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZonesAfterDroppingTheIndex, ::testing::ValuesIn(zoneCases),
    [](const auto& info) { return std::string(info.param.name); });

// A name neither the system nor a file knows gives no zone (its times are floating), until a
// file of the batch defines it.
TEST(CalendarTimeZones, AnUnknownNameIsNoZoneUntilDefined)
{
    CalendarTimeZones zones;
    EXPECT_EQ(zones.zone("Customized Time Zone", nullptr), nullptr);
    EXPECT_EQ(zones.zone("Customized Time Zone", nullptr), nullptr);
    EXPECT_EQ(zones.zone("", nullptr), nullptr);
    std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> definition(
        icalparser_parse_string("BEGIN:VTIMEZONE\r\nTZID:Customized Time Zone\r\nBEGIN:STANDARD\r\n"
                                "DTSTART:19700101T000000\r\nTZOFFSETFROM:-0300\r\nTZOFFSETTO:-0300\r\n"
                                "END:STANDARD\r\nEND:VTIMEZONE\r\n"),
        icalcomponent_free);
    const CalendarZone* defined = zones.zone("Customized Time Zone", definition.get());
    ASSERT_NE(defined, nullptr);
    const QDate day(2026, 3, 10);
    const CalendarZone utc { QTimeZone::utc(), nullptr };
    EXPECT_DOUBLE_EQ(*defined->moment(day, QTime(12, 0)) - *utc.moment(day, QTime(12, 0)), 3 * 3600);
}

} // namespace
