#pragma once

#include "platform/Fallible.h"
#include "platform/Setting.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <expected>
#include <optional>

namespace vantorel {

// The user's settings and stored state: typed values in one JSON file, written through at once
// (atomically, readable by the user only). Each value keeps its type (bool, integer, double,
// text, list, dictionary, data), so a value of the wrong type can be told from a missing one.
// A large value lives in a file of its own in a private folder beside the settings file, so that
// saving it often does not rewrite every other setting; a write touches only files whose content
// changes.
//
// A change that does not reach the disk is taken back: what the store holds is what a restart
// would read, and the caller learns why the change was not kept. A stored value that cannot be
// read (by the store, or by its owner: see `markUnreadable`) is never written over: the first
// change of its key keeps it aside, as it was stored, under a key of its own.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // A value whose stored form is larger than this many bytes gets a file of its own.
    static constexpr qsizetype largeValueBytes = 4096;
    // How many values of one key that could not be read are kept aside at most. Each start with
    // a value its owner cannot read keeps another, and the settings file carries every one of
    // them at each write.
    static constexpr qsizetype keptAsideCopies = 3;

    // Values live in `filePath`; an empty path keeps them in memory only (tests).
    explicit UserDefaults(QString filePath, QObject* parent = nullptr);
    // What another process keeps in `filePath`, read as it stands: nothing it finds there is
    // moved or written, whatever it holds, and every change is refused.
    struct ReadOnly { };
    UserDefaults(QString filePath, ReadOnly, QObject* parent = nullptr);

    // The user's settings, $XDG_CONFIG_HOME/vantorel/settings.json. Only the program's start
    // opens them; everything else is handed the store it works on.
    static UserDefaults& standard();
    // Where `standard()` keeps them, without reading them.
    static QString standardFilePath();

    const QString& filePath() const { return m_path; }

    // By key: for the store's own work and for tests that store what the application never
    // would. The application reads and writes each setting through its entry of the table
    // (`UserSettings`), with the overloads further down.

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

    // A setting of the table (`UserSettings`): its stored value when it has the setting's type,
    // else nothing.
    template <class T, class Key> std::optional<SettingValue<T>> stored(const Setting<T, Key>& setting) const
    {
        const QString key(setting.key);
        if constexpr (std::is_same_v<T, bool>)
            return boolValue(key);
        else if constexpr (std::is_same_v<T, qint64>)
            return integer(key);
        else if constexpr (std::is_same_v<T, double>)
            return number(key);
        else if constexpr (std::is_same_v<T, QLatin1StringView>)
            return string(key);
        else if constexpr (std::is_same_v<T, QByteArray>)
            return data(key);
        else if constexpr (std::is_same_v<T, QVariantList>)
            return list(key);
        else {
            static_assert(std::is_same_v<T, QVariantMap>, "not a type the store keeps");
            return dictionary(key);
        }
    }
    // A setting of the table, or its default when nothing of its type is stored.
    template <class T, class Key> SettingValue<T> value(const Setting<T, Key>& setting) const
    {
        if constexpr (settingDefaultsEmpty<T>)
            return stored(setting).value_or(T());
        else
            return stored(setting).value_or(SettingValue<T>(setting.fallback));
    }
    // A whole-number setting as a number: a stored integer, or a fraction stored by hand, for
    // the readers that take both.
    template <class Key> std::optional<double> number(const Setting<qint64, Key>& setting) const
    {
        return number(QString(setting.key));
    }
    template <class T, class Key> bool contains(const Setting<T, Key>& setting) const
    {
        return contains(QString(setting.key));
    }

    // Whether a change reached the disk; when not, why (a sentence of the system's, such as
    // "could not write …/settings.json: No space left on device").
    using Saved = Fallible<>;

    Saved setBool(const QString& key, bool value) { return set(key, QVariant(value)); }
    Saved setInteger(const QString& key, qint64 value) { return set(key, QVariant(qlonglong(value))); }
    Saved setDouble(const QString& key, double value) { return set(key, QVariant(value)); }
    Saved setString(const QString& key, const QString& value) { return set(key, QVariant(value)); }
    Saved setData(const QString& key, const QByteArray& value) { return set(key, QVariant(value)); }
    Saved setList(const QString& key, const QVariantList& value) { return set(key, QVariant(value)); }
    Saved setDictionary(const QString& key, const QVariantMap& value) { return set(key, QVariant(value)); }
    // Stores a value of one of the supported types; anything else is refused. A change that
    // fails is taken back, and `changed` still tells observers to read the key again.
    Saved set(const QString& key, const QVariant& value);
    Saved remove(const QString& key);

    // Writes a setting of the table in its own type, so that its readers find it; the same
    // result as any write.
    template <class T, class Key> Saved set(const Setting<T, Key>& setting, const SettingValue<T>& value)
    {
        if constexpr (std::is_same_v<T, qint64>)
            return set(QString(setting.key), QVariant(qlonglong(value)));
        else
            return set(QString(setting.key), QVariant(value));
    }
    template <class T, class Key> Saved remove(const Setting<T, Key>& setting) { return remove(QString(setting.key)); }

    // The owner of `key` could not read what is stored there (and has said so in its log):
    // before the key is next written or removed, the stored value is kept aside as it is, under
    // "<key>.unreadable-<UTC time>", in the same write. Nothing happens when nothing is stored.
    // Of one key's copies, the first (what stood before the trouble began) and the newest are
    // kept, `keptAsideCopies` in all.
    void markUnreadable(const QString& key);
    template <class T, class Key> void markUnreadable(const Setting<T, Key>& setting)
    {
        markUnreadable(QString(setting.key));
    }
    // Removes the temporary files that a write cut short by the end of the process (a kill, a
    // crash, a power loss) left beside the settings and in the large values' folder. Only while
    // no other process writes these settings. How many were removed.
    qsizetype removeLeftovers();
    // The keys under which values were kept aside, for tests and for the log.
    QStringList keptAsideKeys() const;

    // False when the last write to the file failed.
    bool lastWriteSucceeded() const { return m_lastWriteOk; }

signals:
    void changed(const QString& key);

private:
    void load();
    // Moves the unreadable settings file aside, or remembers that it must not be written over.
    void setAsideUnreadable(const QString& why);
    // A large value's file that could not be used moves aside, unless the store only reads.
    void keepAsideUnlessReadOnly(const QString& path, const QString& why) const;
    // Brings the files up to date after `key` changed in memory; the failure when the settings
    // file on disk does not hold what memory holds.
    Saved save(const QString& key);
    // Makes `key` ready for a new value: a stored value nobody could read moves aside first.
    void setAsideBeforeChange(const QString& key);
    // Writes a change made in memory, and takes it back when it does not reach the disk.
    template <class Change> Saved commit(const QString& key, Change change);
    QByteArray mainFileContent() const;
    // The folder of the large values' files: "settings.d" beside "settings.json".
    QString largeValueFolder() const;
    QString largeValuePath(const QString& key) const;

    QString m_path;
    QHash<QString, QVariant> m_values;
    // Entries written back exactly as they were stored: values that could not be read, and
    // values kept aside.
    QHash<QString, QJsonValue> m_verbatim;
    // Each key's stored form as loaded, until the key first changes.
    QHash<QString, QJsonValue> m_loaded;
    // Keys whose stored value could not be read: kept aside before the key changes.
    QSet<QString> m_unreadable;
    // Keys kept in a file of their own, with that file's content as last written or read.
    QHash<QString, QByteArray> m_largeFiles;
    // Files of keys no longer kept on their own, removed once the settings file stops naming them.
    QSet<QString> m_staleFiles;
    // The settings file's content as last written or read.
    QByteArray m_mainBytes;
    bool m_lastWriteOk = true;
    // The settings file could not be read nor moved aside: it is not written over.
    bool m_unreadableInPlace = false;
    bool m_readOnly = false;
};

} // namespace vantorel
