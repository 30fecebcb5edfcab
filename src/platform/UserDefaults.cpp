#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <sys/stat.h>

namespace vantorel {

namespace {

constexpr qint64 maximumFileBytes = 64ll * 1024 * 1024;

UserDefaults* g_standard = nullptr;

bool isSupported(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Float:
    case QMetaType::QStringList:
        return true; // converted on storing
    default:
        return false;
    }
}

QVariant normalized(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        return QVariant(v.toLongLong());
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& s : v.toStringList())
            list.append(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& e : v.toList())
            if (isSupported(e))
                list.append(normalized(e));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it)
            if (isSupported(it.value()))
                map.insert(it.key(), normalized(it.value()));
        return map;
    }
    default:
        return v;
    }
}

// Each value is stored as {"t": type, "v": value} so that its type survives the file.
QJsonValue encodeValue(const QVariant& v)
{
    QJsonObject o;
    switch (v.typeId()) {
    case QMetaType::Bool:
        o.insert(u"t", QStringLiteral("bool"));
        o.insert(u"v", v.toBool());
        break;
    case QMetaType::LongLong:
        o.insert(u"t", QStringLiteral("int"));
        o.insert(u"v", QString::number(v.toLongLong()));
        break;
    case QMetaType::Double: {
        const double d = v.toDouble();
        o.insert(u"t", QStringLiteral("double"));
        if (std::isfinite(d))
            o.insert(u"v", d);
        else
            o.insert(u"v", std::isnan(d) ? QStringLiteral("nan") : (d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf")));
        break;
    }
    case QMetaType::QString:
        o.insert(u"t", QStringLiteral("string"));
        o.insert(u"v", v.toString());
        break;
    case QMetaType::QByteArray:
        o.insert(u"t", QStringLiteral("data"));
        o.insert(u"v", QString::fromLatin1(v.toByteArray().toBase64()));
        break;
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& e : v.toList())
            array.append(encodeValue(e));
        o.insert(u"t", QStringLiteral("list"));
        o.insert(u"v", array);
        break;
    }
    case QMetaType::QVariantMap: {
        QJsonObject map;
        const QVariantMap in = v.toMap();
        for (auto it = in.begin(); it != in.end(); ++it)
            map.insert(it.key(), encodeValue(it.value()));
        o.insert(u"t", QStringLiteral("dict"));
        o.insert(u"v", map);
        break;
    }
    default:
        break;
    }
    return o;
}

QVariant decodeValue(const QJsonValue& json)
{
    const QJsonObject o = json.toObject();
    const QString type = o.value(u"t").toString();
    const QJsonValue v = o.value(u"v");
    if (type == u"bool" && v.isBool())
        return v.toBool();
    if (type == u"int" && v.isString()) {
        bool ok = false;
        const qlonglong n = v.toString().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (type == u"double") {
        if (v.isDouble())
            return v.toDouble();
        const QString s = v.toString();
        if (s == u"nan")
            return std::nan("");
        if (s == u"inf")
            return HUGE_VAL;
        if (s == u"-inf")
            return -HUGE_VAL;
        return {};
    }
    if (type == u"string" && v.isString())
        return v.toString();
    if (type == u"data" && v.isString())
        return QByteArray::fromBase64(v.toString().toLatin1());
    if (type == u"list" && v.isArray()) {
        QVariantList list;
        for (const QJsonValue& e : v.toArray()) {
            QVariant d = decodeValue(e);
            if (d.isValid())
                list.append(d);
        }
        return list;
    }
    if (type == u"dict" && v.isObject()) {
        QVariantMap map;
        const QJsonObject in = v.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            QVariant d = decodeValue(it.value());
            if (d.isValid())
                map.insert(it.key(), d);
        }
        return map;
    }
    return {};
}

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A key is outside input (a user id, for one), so it never becomes part of a path as it is.
QString largeValueFileName(const QString& key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex())
        + QStringLiteral(".json");
}

// A large value's file names its key, so a file can never be read as another key's value.
QByteArray largeValueFileContent(const QString& key, const QJsonValue& encoded)
{
    QJsonObject o;
    o.insert(u"key", key);
    o.insert(u"value", encoded);
    return compact(o);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileBytes) return {};
    return file.readAll();
}

// Atomic: the file holds either its old or its new content, readable by the user only.
bool writePrivateFile(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The temporary file is made readable by the user only before anything is written to it.
    ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
    file.write(content);
    return file.commit();
}

const QString fileType = QStringLiteral("file");

} // namespace

UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : QObject(parent)
    , m_path(std::move(filePath))
{
    load();
}

UserDefaults& UserDefaults::standard()
{
    if (g_standard)
        return *g_standard;
    static UserDefaults* fallback = [] {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/vantorel");
        return new UserDefaults(dir + QStringLiteral("/settings.json"));
    }();
    return *fallback;
}

void UserDefaults::setStandard(UserDefaults* defaults) { g_standard = defaults; }

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> UserDefaults::integer(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::LongLong)
        return std::nullopt;
    return v.toLongLong();
}

std::optional<double> UserDefaults::number(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Double)
        return std::nullopt;
    return v.toDouble();
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QVariantList> UserDefaults::list(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString& key) const
{
    const QVariant v = object(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

void UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!isSupported(value)) return;
    m_values.insert(key, normalized(value));
    save(key);
    emit changed(key);
}

void UserDefaults::remove(const QString& key)
{
    if (!m_values.remove(key)) return;
    save(key);
    emit changed(key);
}

QString UserDefaults::largeValueFolder() const
{
    const QFileInfo info(m_path);
    QString folder = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".d");
    if (folder == info.absoluteFilePath()) folder += QStringLiteral(".d");
    return folder;
}

QString UserDefaults::largeValuePath(const QString& key) const
{
    return largeValueFolder() + u'/' + largeValueFileName(key);
}

void UserDefaults::load()
{
    if (m_path.isEmpty()) return;
    m_mainBytes = readFile(m_path);
    const QJsonObject root = QJsonDocument::fromJson(m_mainBytes).object();
    const QJsonObject values = root.value(u"values").toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QJsonObject stored = it.value().toObject();
        if (stored.value(u"t").toString() != fileType) {
            QVariant v = decodeValue(stored);
            if (v.isValid()) m_values.insert(it.key(), v);
            continue;
        }
        // The settings file only says that the value has a file of its own; the name is always
        // derived from the key again, never taken from the file.
        if (stored.value(u"v").toString() != largeValueFileName(it.key())) continue;
        const QByteArray content = readFile(largeValuePath(it.key()));
        const QJsonObject large = QJsonDocument::fromJson(content).object();
        if (!large.value(u"key").isString() || large.value(u"key").toString() != it.key()) continue;
        QVariant v = decodeValue(large.value(u"value"));
        if (!v.isValid()) continue;
        m_values.insert(it.key(), v);
        m_largeFiles.insert(it.key(), content);
    }
}

QByteArray UserDefaults::mainFileContent() const
{
    QJsonObject values;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (m_largeFiles.contains(it.key())) {
            QJsonObject reference;
            reference.insert(u"t", fileType);
            reference.insert(u"v", largeValueFileName(it.key()));
            values.insert(it.key(), reference);
        } else {
            values.insert(it.key(), encodeValue(it.value()));
        }
    }
    QJsonObject root;
    root.insert(u"version", 1);
    root.insert(u"values", values);
    return compact(root);
}

void UserDefaults::save(const QString& key)
{
    if (m_path.isEmpty()) return;
    bool ok = true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());

    // The key's own file first, so that the settings file never names a file not yet written.
    const auto value = m_values.constFind(key);
    const QJsonValue encoded = value != m_values.cend() ? encodeValue(*value) : QJsonValue();
    if (encoded.isObject() && compact(encoded.toObject()).size() > largeValueBytes) {
        const QByteArray content = largeValueFileContent(key, encoded);
        if (m_largeFiles.value(key) != content) {
            const QString folder = largeValueFolder();
            QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (writePrivateFile(largeValuePath(key), content)) {
                m_largeFiles.insert(key, content);
                m_staleFiles.remove(key);
            } else {
                // Kept in the settings file instead, so the value is not lost.
                ok = false;
                if (m_largeFiles.remove(key)) m_staleFiles.insert(key);
            }
        }
    } else if (m_largeFiles.remove(key)) {
        m_staleFiles.insert(key);
    }

    const QByteArray main = mainFileContent();
    if (main != m_mainBytes) {
        if (writePrivateFile(m_path, main))
            m_mainBytes = main;
        else
            ok = false;
    }

    // Files the settings file on disk no longer names.
    if (main == m_mainBytes) {
        for (auto it = m_staleFiles.begin(); it != m_staleFiles.end();) {
            QFile file(largeValuePath(*it));
            if (!file.exists() || file.remove()) {
                it = m_staleFiles.erase(it);
            } else {
                ok = false;
                ++it;
            }
        }
    }
    m_lastWriteOk = ok;
}

} // namespace vantorel
