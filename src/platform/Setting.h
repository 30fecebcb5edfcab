#pragma once

#include <QLatin1StringView>

namespace vantorel {

// A setting the user controls: the key it is stored under, the type it is read as (a stored value
// of another type counts as missing) and what a missing value reads as. `UserDefaults::value`
// reads it.
template <class T> struct Setting {
    QLatin1StringView key;
    T fallback;
};

} // namespace vantorel
