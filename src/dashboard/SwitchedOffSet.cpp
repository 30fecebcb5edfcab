#include "dashboard/SwitchedOffSet.h"

#include "platform/UserDefaults.h"

#include <QVariantList>
#include <algorithm>

namespace vantorel {

QSet<QString> SwitchedOffSet::read(const UserDefaults& defaults, const Setting<QVariantList>& setting)
{
    QSet<QString> ids;
    for (const QVariant& value : defaults.value(setting)) {
        // One entry of another type does not spoil the rest.
        if (value.typeId() == QMetaType::QString) ids.insert(value.toString());
    }
    return ids;
}

QSet<QString> SwitchedOffSet::write(
    UserDefaults& defaults, const Setting<QVariantList>& setting, const QStringList& ids, bool enabled)
{
    QSet<QString> set = read(defaults, setting);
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
    defaults.set(setting, values);
    return set;
}

} // namespace vantorel
