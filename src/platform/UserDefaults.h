#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

namespace vantorel {

// The user's settings and stored state: typed values in one JSON file, written through at once
// (atomically, readable by the user only). Each value keeps its type (bool, integer, double,
// text, list, dictionary, data), so a value of the wrong type can be told from a missing one.
// A large value lives in a file of its own in a private folder beside the settings file, so that
// saving it often does not rewrite every other setting; a write touches only files whose content
// changes.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // A value whose stored form is larger than this many bytes gets a file of its own.
    static constexpr qsizetype largeValueBytes = 4096;

    // Values live in `filePath`; an empty path keeps them in memory only (tests).
    explicit UserDefaults(QString filePath, QObject* parent = nullptr);

    // The process-wide instance: $XDG_CONFIG_HOME/vantorel/settings.json unless replaced.
    static UserDefaults& standard();
    // Replaces the process-wide instance (tests); null restores the default one.
    static void setStandard(UserDefaults* defaults);

    const QString& filePath() const { return m_path; }

    // The stored value with its own type, or an invalid QVariant when nothing is stored.
    // Types: bool, qlonglong, double, QString, QVariantList, QVariantMap, QByteArray.
    QVariant object(const QString& key) const { return m_values.value(key); }
    bool contains(const QString& key) const { return m_values.contains(key); }

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    // An integer or a double, as a double.
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    std::optional<QVariantList> list(const QString& key) const;
    std::optional<QVariantMap> dictionary(const QString& key) const;

    void setBool(const QString& key, bool value) { set(key, QVariant(value)); }
    void setInteger(const QString& key, qint64 value) { set(key, QVariant(qlonglong(value))); }
    void setDouble(const QString& key, double value) { set(key, QVariant(value)); }
    void setString(const QString& key, const QString& value) { set(key, QVariant(value)); }
    void setData(const QString& key, const QByteArray& value) { set(key, QVariant(value)); }
    void setList(const QString& key, const QVariantList& value) { set(key, QVariant(value)); }
    void setDictionary(const QString& key, const QVariantMap& value) { set(key, QVariant(value)); }
    // Stores a value of one of the supported types; anything else is ignored.
    void set(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // False when the last write to the file failed.
    bool lastWriteSucceeded() const { return m_lastWriteOk; }

signals:
    void changed(const QString& key);

private:
    void load();
    // Moves the unreadable settings file aside, or remembers that it must not be written over.
    void setAsideUnreadable(const QString& why);
    // Brings the files up to date after `key` changed in memory.
    void save(const QString& key);
    QByteArray mainFileContent() const;
    // The folder of the large values' files: "settings.d" beside "settings.json".
    QString largeValueFolder() const;
    QString largeValuePath(const QString& key) const;

    QString m_path;
    QHash<QString, QVariant> m_values;
    // Keys kept in a file of their own, with that file's content as last written or read.
    QHash<QString, QByteArray> m_largeFiles;
    // Files of keys no longer kept on their own, removed once the settings file stops naming them.
    QSet<QString> m_staleFiles;
    // The settings file's content as last written or read.
    QByteArray m_mainBytes;
    bool m_lastWriteOk = true;
    // The settings file could not be read nor moved aside: it is not written over.
    bool m_unreadableInPlace = false;
};

} // namespace vantorel
