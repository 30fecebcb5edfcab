// Loading a settings file of arbitrary bytes: it must load (or be kept aside) without blocking,
// and every value it yields must be stored again and read back with its type and value.
#include "platform/UserDefaults.h"

#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>

using namespace vantorel;
using vantorel::fuzz::check;

namespace {

// Equal values of equal types; NaN equals NaN, as the stored form keeps it.
bool same(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId()) return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || x == y;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size()) return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i])) return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        if (x.keys() != y.keys()) return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!same(it.value(), y.value(it.key()))) return false;
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQuietApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // In memory where the system offers it: every stored value is synced to the disk.
    static const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/vantorel-fuzz-XXXXXX"));
    check(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const UserDefaults loaded(path);

    // The keys the file names; the settings hold at most these.
    const QStringList keys = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))
                                 .object()
                                 .value(u"values")
                                 .toObject()
                                 .keys();
    auto copyTo = [&](const UserDefaults& from, const QString& name) {
        UserDefaults copy(dir.filePath(name));
        for (const QString& key : keys)
            if (from.contains(key)) copy.set(key, from.object(key));
        check(copy.lastWriteSucceeded());
    };
    // Text that JSON cannot carry (an unpaired surrogate) is replaced on the first write; from
    // then on every value reads back exactly, with its type.
    copyTo(loaded, QStringLiteral("once.json"));
    const UserDefaults once(dir.filePath(QStringLiteral("once.json")));
    copyTo(once, QStringLiteral("twice.json"));
    const UserDefaults twice(dir.filePath(QStringLiteral("twice.json")));
    for (const QString& key : keys) {
        check(loaded.contains(key) == once.contains(key));
        check(once.contains(key) == twice.contains(key));
        check(same(once.object(key), twice.object(key)));
    }
    return 0;
}
