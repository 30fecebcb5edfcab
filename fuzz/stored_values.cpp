// Decoding the values stored in the settings: the custom reminders, the alert rules and the
// chime schedules. The first byte picks the value, the rest is its stored data. What decodes
// must encode again and, from the second write on, read back exactly (the first write replaces
// text that JSON cannot carry, such as an unpaired surrogate).
#include "app/ChimeStore.h"
#include "app/CustomReminder.h"
#include "engine/AlertRules.h"
#include "engine/ChimeSchedule.h"
#include "engine/Json.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "sources/AlertRuleStore.h"

#include "FuzzSupport.h"

#include <QJsonDocument>
#include <cstdint>

using namespace vantorel;
using vantorel::fuzz::check;

namespace {

// Decodes, writes, decodes, writes, decodes: the last two must agree.
template <class Value, class Decode, class Encode>
void roundTrip(const QByteArray& data, Decode decode, Encode encode)
{
    const std::optional<Value> first = decode(data);
    if (!first) return;
    const std::optional<QByteArray> once = encode(*first);
    if (!once) return; // a value the encoder refuses is never stored
    const std::optional<Value> reread = decode(*once);
    check(reread.has_value());
    const std::optional<QByteArray> twice = encode(*reread);
    check(twice.has_value());
    const std::optional<Value> again = decode(*twice);
    check(again.has_value() && *again == *reread && encode(*again) == twice);
}

std::optional<AlertRules> decodeRules(const QByteArray& data)
{
    const auto object = Json::parseObject(data);
    return object ? AlertRules::fromJson(*object) : std::nullopt;
}

const QString chimesKey = QStringLiteral("chimeSchedules");

// The schedules the store reads from stored data; none when it reports the data unreadable.
std::optional<QList<ChimeSchedule>> loadChimes(const QByteArray& data)
{
    UserDefaults defaults({});
    defaults.setData(chimesKey, data);
    ChimeStore store(defaults);
    (void)store.occurrences(795'000'000);
    if (store.error()) return std::nullopt;
    return store.schedules();
}

// What the store writes when the schedules are saved one by one, as the settings do.
std::optional<QByteArray> saveChimes(const QList<ChimeSchedule>& list)
{
    UserDefaults defaults({});
    ChimeStore store(defaults);
    for (const ChimeSchedule& schedule : list)
        store.save(schedule);
    return defaults.data(chimesKey);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQuietApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const QByteArray stored(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        roundTrip<CustomReminder::StoredList>(stored, &CustomReminder::decodeList,
            [](const CustomReminder::StoredList& list) {
                return std::optional(CustomReminder::encodeList(list.reminders, list.unreadable));
            });
        break;
    case 1: {
        roundTrip<AlertRules>(stored, decodeRules,
            [](const AlertRules& rules) { return std::optional(QJsonDocument(rules.toJson()).toJson()); });
        // The store reads the same data as the application does, falling back when it must.
        UserDefaults defaults({});
        defaults.setData(SettingsKeys::alertRules, stored);
        AlertRuleStore store(&defaults);
        (void)store.value();
        break;
    }
    default:
        roundTrip<QList<ChimeSchedule>>(stored, loadChimes, saveChimes);
        break;
    }
    return 0;
}
