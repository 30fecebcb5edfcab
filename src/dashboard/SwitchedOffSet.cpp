#include "dashboard/SwitchedOffSet.h"

#include "platform/UserDefaults.h"

#include <QVariantList>
#include <algorithm>

namespace vantorel {

QSet<QString> SwitchedOffSet::read(const UserDefaults& defaults, const QString& key)
{
    QSet<QString> ids;
    const auto list = defaults.list(key);
    if (!list) return ids;
    for (const QVariant& value : *list) {
        // One entry of another type does not spoil the rest.
        if (value.typeId() == QMetaType::QString) ids.insert(value.toString());
    }
    return ids;
}

QSet<QString> SwitchedOffSet::write(UserDefaults& defaults, const QString& key, const QStringList& ids, bool enabled)
{
    QSet<QString> set = read(defaults, key);
    for (const QString& id : ids) {
        if (enabled)
            set.remove(id);
        else
            set.insert(id);
    }
    // Sorted, so the same set is always written the same way.
    QStringList sorted(set.cbegin(), set.cend());
    std::sort(sorted.begin(), sorted.end());
    QVariantList values;
    values.reserve(sorted.size());
    for (const QString& id : sorted) values.append(id);
    defaults.setList(key, values);
    return set;
}

} // namespace vantorel
