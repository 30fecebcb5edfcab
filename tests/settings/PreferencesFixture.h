#pragma once

#include "SettingsFixture.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QVariant>

namespace vantorel::test {

// The settings store over a private file, installed as the process's standard store: the
// preference views read and write it as they would the user's.
class PreferencesFixture : public SettingsFixture {
public:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        UserDefaults::setStandard(defaults.get());
    }
    void TearDown() override { UserDefaults::setStandard(nullptr); }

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
