#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace vantorel {

class UserDefaults;

// A set of switched-off calendar identifiers kept under one settings key. A switch changes the
// set as it is stored at that moment, never a copy a view read earlier: another page, window or
// a sign-out may have changed it since, and identifiers no list shows are kept.
struct SwitchedOffSet {
    // The stored identifiers; a missing or unreadable value is the empty set.
    static QSet<QString> read(const UserDefaults& defaults, const QString& key);
    // Switches `ids` on (out of the set) or off (into it) in the stored set, writes the whole set
    // and returns it.
    static QSet<QString> write(UserDefaults& defaults, const QString& key, const QStringList& ids, bool enabled);
};

} // namespace vantorel
