#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <type_traits>

namespace vantorel {

// The default of a data, list or dictionary setting: always the empty value, so that the table's
// entries stay constants.
struct EmptySettingValue { };

template <class T>
inline constexpr bool settingDefaultsEmpty
    = std::is_same_v<T, QByteArray> || std::is_same_v<T, QVariantList> || std::is_same_v<T, QVariantMap>;

// One entry of the settings table: the key a value is stored under, the type it is read and
// written as (a stored value of another type counts as missing) and what a missing value reads
// as. `UserDefaults` reads and writes through it. The table's keys are fixed texts; a key made at
// run time (one per user, say) is a `Setting<T, QString>`.
template <class T, class Key = QLatin1StringView> struct Setting {
    Key key;
    std::conditional_t<settingDefaultsEmpty<T>, EmptySettingValue, T> fallback {};
};

// The value a setting of type T is read and written as: a text setting's default is a fixed
// text, its value any text.
template <class T> using SettingValue = std::conditional_t<std::is_same_v<T, QLatin1StringView>, QString, T>;

} // namespace vantorel
