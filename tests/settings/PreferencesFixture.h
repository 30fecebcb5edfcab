#pragma once

#include "SettingsFixture.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QVariant>

namespace vantorel::test {

// The settings store over a private file, handed to the preference views: they read and write it
// as they would the user's.
class PreferencesFixture : public SettingsFixture {
public:

    // Puts values in the store as another program might have left them, then forgets the writes.
    void seed(const QVariantMap& values)
    {
        for (auto it = values.begin(); it != values.end(); ++it) defaults->set(it.key(), it.value());
        writes->clear();
    }

    // What a fresh process reads under `key`.
    QVariant reopenedValue(const QString& key) const
    {
        UserDefaults fresh(path());
        return fresh.object(key);
    }

    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace vantorel::test
