#include "platform/UserDefaults.h"

#include "platform/PlatformLog.h"
#include "platform/SmallFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace vantorel {

namespace {

constexpr qint64 maximumFileBytes = 64ll * 1024 * 1024;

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
    if (type == u"data" && v.isString()) {
        // The decoder reads any text, "!!!" as empty data, which the next save would write in
        // its place: only text that the encoder gives back unchanged is data.
        const QByteArray text = v.toString().toLatin1();
        QByteArray decoded = QByteArray::fromBase64(text);
        if (decoded.toBase64() != text) return {};
        return decoded;
    }
    // A list or dictionary with one element that cannot be read cannot be read as a whole:
    // without that element it would be saved shorter.
    if (type == u"list" && v.isArray()) {
        QVariantList list;
        for (const QJsonValue& e : v.toArray()) {
            QVariant d = decodeValue(e);
            if (!d.isValid()) return {};
            list.append(d);
        }
        return list;
    }
    if (type == u"dict" && v.isObject()) {
        QVariantMap map;
        const QJsonObject in = v.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            QVariant d = decodeValue(it.value());
            if (!d.isValid()) return {};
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

// Every file is read through the one bounded reader: a FIFO or a device in a file's place is
// refused without blocking or reading without end.
Fallible<QByteArray, SmallFile::ReadFailure> readFile(const QString& path)
{
    return SmallFile::read(path, maximumFileBytes);
}

QString describe(const SmallFile::ReadFailure& failure)
{
    switch (failure.kind) {
    case SmallFile::ReadError::missing:
        return QStringLiteral("missing");
    case SmallFile::ReadError::tooLarge:
        return QStringLiteral("larger than %1 bytes").arg(maximumFileBytes);
    case SmallFile::ReadError::unreadable:
    case SmallFile::ReadError::changing:
        break;
    }
    return QStringLiteral("not a readable regular file");
}

// A stored file that exists but could not be used is moved out of the way before anything is
// written in its place, so that whatever it held can still be recovered by hand.
void keepAsideUnreadable(const QString& path, const QString& why)
{
    const auto aside = SmallFile::keepAside(path, QDateTime::currentDateTimeUtc());
    if (aside && *aside)
        qCWarning(platformLog).noquote()
            << "Stored file" << path << "could not be used (" + why + "); kept as" << **aside;
    else if (!aside)
        qCWarning(platformLog).noquote()
            << "Stored file" << path << "could not be used (" + why + ") and" << aside.error();
    else
        qCWarning(platformLog).noquote() << "Stored file" << path << "could not be used (" + why + ")";
}

const QString fileType = QStringLiteral("file");
// Marks the key under which a value that could not be read is kept.
const QString asideMark = QStringLiteral(".unreadable-");

// The copies of one key kept aside, oldest first: by the time in their names, then by the number
// that tells apart two kept in the same second.
QStringList byAge(QStringList copies, qsizetype stemSize)
{
    constexpr qsizetype timeSize = 16; // yyyyMMddTHHmmssZ
    auto parts = [&](const QString& name) {
        const QStringView rest = QStringView(name).mid(stemSize);
        const qsizetype attempt = rest.size() > timeSize + 1 ? rest.mid(timeSize + 1).toLongLong() : 1;
        return std::pair { rest.left(timeSize), attempt };
    };
    std::sort(copies.begin(), copies.end(), [&](const QString& a, const QString& b) {
        const auto left = parts(a);
        const auto right = parts(b);
        if (left.first != right.first) return left.first < right.first;
        if (left.second != right.second) return left.second < right.second;
        return a < b;
    });
    return copies;
}

} // namespace

UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : QObject(parent)
    , m_path(std::move(filePath))
{
    load();
}

UserDefaults::UserDefaults(QString filePath, ReadOnly, QObject* parent)
    : QObject(parent)
    , m_path(std::move(filePath))
    , m_readOnly(true)
{
    load();
}

QString UserDefaults::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vantorel/settings.json");
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults* user = new UserDefaults(standardFilePath());
    return *user;
}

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

UserDefaults::Saved UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!isSupported(value)) return std::unexpected(QStringLiteral("not a value that can be stored"));
    return commit(key, [&] { m_values.insert(key, normalized(value)); });
}

UserDefaults::Saved UserDefaults::remove(const QString& key)
{
    if (!m_values.contains(key) && !m_verbatim.contains(key)) return {};
    return commit(key, [&] { m_values.remove(key); });
}

template <class Change> UserDefaults::Saved UserDefaults::commit(const QString& key, Change change)
{
    // Cheap copies (shared until written), so that a failed change can be taken back whole.
    const auto values = m_values;
    const auto verbatim = m_verbatim;
    const auto loaded = m_loaded;
    const auto unreadable = m_unreadable;
    setAsideBeforeChange(key);
    m_loaded.remove(key);
    change();
    const Saved saved = save(key);
    if (!saved) {
        m_values = values;
        m_verbatim = verbatim;
        m_loaded = loaded;
        m_unreadable = unreadable;
        // Puts the key's own file back as it was, where only that file was written; the failure
        // is already said and stays the last word on the write.
        save(key);
        m_lastWriteOk = false;
    }
    emit changed(key);
    return saved;
}

void UserDefaults::markUnreadable(const QString& key)
{
    if (m_values.contains(key) || m_verbatim.contains(key)) m_unreadable.insert(key);
}

QStringList UserDefaults::keptAsideKeys() const
{
    QStringList keys;
    for (auto it = m_verbatim.cbegin(); it != m_verbatim.cend(); ++it)
        if (it.key().contains(asideMark)) keys.append(it.key());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it.key().contains(asideMark)) keys.append(it.key());
    keys.sort();
    return keys;
}

void UserDefaults::setAsideBeforeChange(const QString& key)
{
    if (!m_unreadable.remove(key)) return;
    QJsonValue stored;
    if (const auto verbatim = m_verbatim.constFind(key); verbatim != m_verbatim.cend()) {
        stored = *verbatim;
        m_verbatim.remove(key);
    } else if (const auto loaded = m_loaded.constFind(key); loaded != m_loaded.cend()) {
        stored = *loaded;
    } else {
        stored = encodeValue(m_values.value(key));
    }
    // The copies kept before: in the form they were kept, or read back as values at a later start
    // (never given files of their own).
    const QString prefix = key + asideMark;
    QStringList copies;
    for (auto it = m_verbatim.cbegin(); it != m_verbatim.cend(); ++it)
        if (it.key().startsWith(prefix)) copies.append(it.key());
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it.key().startsWith(prefix) && !m_largeFiles.contains(it.key())) copies.append(it.key());
    copies.removeDuplicates();
    copies = byAge(copies, prefix.size());

    // Named after the time; one kept in the same second as others is numbered after them, never
    // in a place one let go of, so that the names keep the copies' order.
    const QString stem = prefix + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'");
    qsizetype number = 0; // of the newest kept in this second: the first is 1, then "-2", "-3", ...
    for (const QString& copy : std::as_const(copies)) {
        if (copy == stem)
            number = std::max<qsizetype>(number, 1);
        else if (copy.startsWith(stem + u'-'))
            number = std::max<qsizetype>(number, QStringView(copy).mid(stem.size() + 1).toLongLong());
    }
    QString aside;
    do {
        ++number;
        aside = number == 1 ? stem : stem + u'-' + QString::number(number);
    } while (m_values.contains(aside) || m_verbatim.contains(aside));
    m_verbatim.insert(aside, stored);
    qCWarning(platformLog).noquote() << "The stored value of" << key << "that could not be read is kept as" << aside;

    // Bounded: the first copy, the newest before, and this one (also under a clock set back).
    if (copies.size() < keptAsideCopies) return;
    for (const QString& old : copies.mid(1, copies.size() - (keptAsideCopies - 1))) {
        m_verbatim.remove(old);
        m_values.remove(old);
        m_loaded.remove(old);
        m_unreadable.remove(old);
        qCInfo(platformLog).noquote()
            << "Let go of" << old + ": of the values of" << key << "kept aside, the first and the newest"
            << keptAsideCopies - 1 << "stay";
    }
}

QString UserDefaults::largeValueFolder() const
{
    const QFileInfo info(m_path);
    QString folder = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".d");
    if (folder == info.absoluteFilePath()) folder += QStringLiteral(".d");
    return folder;
}

qsizetype UserDefaults::removeLeftovers()
{
    if (m_path.isEmpty() || m_readOnly) return 0;
    const QString settings = QFileInfo(m_path).fileName();
    // The large values' folder is the store's own: whatever it wrote there.
    const qsizetype removed = SmallFile::removeLeftovers(QFileInfo(m_path).absolutePath(), [&](const QString& name) { return name == settings; })
        + SmallFile::removeLeftovers(largeValueFolder(), [](const QString&) { return true; });
    if (removed > 0)
        qCInfo(platformLog).noquote() << "Removed" << removed << "temporary files that unfinished writes left in" << QFileInfo(m_path).absolutePath();
    return removed;
}

QString UserDefaults::largeValuePath(const QString& key) const
{
    return largeValueFolder() + u'/' + largeValueFileName(key);
}

void UserDefaults::keepAsideUnlessReadOnly(const QString& path, const QString& why) const
{
    if (!m_readOnly) keepAsideUnreadable(path, why);
}

void UserDefaults::load()
{
    if (m_path.isEmpty()) return;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (QFileInfo::exists(folder) && ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        qCWarning(platformLog).noquote() << "Settings folder" << folder << "cannot be written: changes will not be kept";

    const auto bytes = readFile(m_path);
    if (!bytes) {
        if (bytes.error().kind != SmallFile::ReadError::missing) setAsideUnreadable(describe(bytes.error()));
        return;
    }
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        setAsideUnreadable(QStringLiteral("not JSON: ") + error.errorString());
        return;
    }
    if (!document.isObject() || !document.object().value(u"values").isObject()) {
        setAsideUnreadable(QStringLiteral("not a settings document"));
        return;
    }
    m_mainBytes = *bytes;
    const QJsonObject values = document.object().value(u"values").toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QJsonObject stored = it.value().toObject();
        if (stored.value(u"t").toString() != fileType) {
            QVariant v = decodeValue(stored);
            if (v.isValid()) {
                m_values.insert(it.key(), v);
                m_loaded.insert(it.key(), it.value());
            } else {
                // Kept as stored: written back as it is, and aside before its key changes.
                m_verbatim.insert(it.key(), it.value());
                m_unreadable.insert(it.key());
                qCWarning(platformLog).noquote() << "Stored value" << it.key() << "in" << m_path
                                                 << "could not be read; it is kept as stored";
            }
            continue;
        }
        // The settings file only says that the value has a file of its own; the name is always
        // derived from the key again, never taken from the file.
        if (stored.value(u"v").toString() != largeValueFileName(it.key())) continue;
        const QString path = largeValuePath(it.key());
        const auto content = readFile(path);
        if (!content) {
            if (content.error().kind == SmallFile::ReadError::missing)
                qCWarning(platformLog).noquote() << "Stored file" << path << "is missing";
            else
                keepAsideUnlessReadOnly(path, describe(content.error()));
            continue;
        }
        const QJsonObject large = QJsonDocument::fromJson(*content).object();
        QVariant v;
        if (large.value(u"key").isString() && large.value(u"key").toString() == it.key())
            v = decodeValue(large.value(u"value"));
        if (!v.isValid()) {
            keepAsideUnlessReadOnly(path, QStringLiteral("not a stored value"));
            continue;
        }
        m_values.insert(it.key(), v);
        m_loaded.insert(it.key(), large.value(u"value"));
        m_largeFiles.insert(it.key(), *content);
    }
}

void UserDefaults::setAsideUnreadable(const QString& why)
{
    if (m_readOnly) {
        m_unreadableInPlace = true;
        return;
    }
    const auto aside = SmallFile::keepAside(m_path, QDateTime::currentDateTimeUtc());
    if (aside && *aside) {
        qCWarning(platformLog).noquote()
            << "Settings file" << m_path << "could not be read (" + why + "); kept as" << **aside
            << "and started afresh";
    } else if (!aside) {
        // Left in place, and never written over, until it can be moved.
        m_unreadableInPlace = true;
        qCWarning(platformLog).noquote() << "Settings file" << m_path << "could not be read (" + why + ") and"
                                         << aside.error() << "- it will not be written over";
    } else {
        qCWarning(platformLog).noquote() << "Settings file" << m_path << "could not be read (" + why + ")";
    }
}

QByteArray UserDefaults::mainFileContent() const
{
    QJsonObject values;
    for (auto it = m_verbatim.cbegin(); it != m_verbatim.cend(); ++it)
        values.insert(it.key(), it.value());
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

UserDefaults::Saved UserDefaults::save(const QString& key)
{
    if (m_readOnly) return std::unexpected(QStringLiteral("The settings %1 are only read here").arg(m_path));
    if (m_path.isEmpty()) return {};
    bool ok = true;
    QString failure;
    auto failed = [&](const QString& what) {
        if (ok) failure = what;
        ok = false;
    };
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        failed(QStringLiteral("could not create the folder ") + QFileInfo(m_path).absolutePath());

    // The key's own file first, so that the settings file never names a file not yet written.
    const auto value = m_values.constFind(key);
    const QJsonValue encoded = value != m_values.cend() ? encodeValue(*value) : QJsonValue();
    if (encoded.isObject() && compact(encoded.toObject()).size() > largeValueBytes) {
        const QByteArray content = largeValueFileContent(key, encoded);
        if (m_largeFiles.value(key) != content) {
            const QString folder = largeValueFolder();
            QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (const auto written = SmallFile::writeAtomically(largeValuePath(key), content)) {
                m_largeFiles.insert(key, content);
                m_staleFiles.remove(key);
            } else {
                // Kept in the settings file instead, so the value is not lost.
                failed(written.error());
                if (m_largeFiles.remove(key)) m_staleFiles.insert(key);
            }
        }
    } else if (m_largeFiles.remove(key)) {
        m_staleFiles.insert(key);
    }

    // A settings file that could not be read is moved aside before the first write replaces it.
    if (m_unreadableInPlace) {
        // Moved, or gone by itself.
        if (const auto aside = SmallFile::keepAside(m_path, QDateTime::currentDateTimeUtc()))
            m_unreadableInPlace = false;
        else
            failed(aside.error());
    }
    const QByteArray main = mainFileContent();
    // The settings file decides whether the change is kept, so its failure is the reason given.
    QString mainFailure;
    if (main != m_mainBytes && !m_unreadableInPlace) {
        if (const auto written = SmallFile::writeAtomically(m_path, main)) {
            m_mainBytes = main;
        } else {
            mainFailure = written.error();
            failed(mainFailure);
        }
    }

    // Whatever else failed, the change is kept exactly when the settings file on disk holds it
    // (a large value whose own file failed is held inside it).
    Saved saved;
    if (main != m_mainBytes) {
        const QString reason = !mainFailure.isEmpty() ? mainFailure : failure;
        saved = std::unexpected(reason.isEmpty() ? QStringLiteral("the settings file could not be written") : reason);
    }

    // Files the settings file on disk no longer names.
    if (main == m_mainBytes) {
        for (auto it = m_staleFiles.begin(); it != m_staleFiles.end();) {
            QFile file(largeValuePath(*it));
            if (!file.exists() || file.remove()) {
                it = m_staleFiles.erase(it);
            } else {
                failed(QStringLiteral("could not remove ") + file.fileName() + QStringLiteral(": ") + file.errorString());
                ++it;
            }
        }
    }
    // Said once when saving starts to fail, not again on every later change.
    if (!ok && m_lastWriteOk) qCWarning(platformLog).noquote() << "Settings could not be saved:" << failure;
    m_lastWriteOk = ok;
    return saved;
}

} // namespace vantorel
