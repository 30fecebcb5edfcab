#pragma once

#include "platform/Setting.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace vantorel {

class UserDefaults;

// A set of switched-off calendar identifiers kept under one setting. A switch changes the
// set as it is stored at that moment, never a copy a view read earlier: another page, window or
// a sign-out may have changed it since, and identifiers no list shows are kept.
struct SwitchedOffSet {
    // The stored identifiers; a missing or unreadable value is the empty set.
    static QSet<QString> read(const UserDefaults& defaults, const Setting<QVariantList>& setting);
    // Switches `ids` on (out of the set) or off (into it) in the stored set, writes the whole set
    // and returns it.
    static QSet<QString> write(
        UserDefaults& defaults, const Setting<QVariantList>& setting, const QStringList& ids, bool enabled);
};

} // namespace vantorel
