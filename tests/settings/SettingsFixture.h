#pragma once

#include "engine/AlertRules.h"
#include "engine/Json.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "sources/AlertRuleStore.h"
#include "support/KitPalette.h"
#include "support/ScreenshotFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace vantorel::test {

// The real rule store over a settings file in a private folder, reopened from disk on demand.
class SettingsFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        open();
    }

    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }

    void open()
    {
        store.reset();
        defaults = std::make_unique<UserDefaults>(path());
        store = std::make_unique<AlertRuleStore>(defaults.get());
        writes = std::make_unique<QSignalSpy>(defaults.get(), &UserDefaults::changed);
    }

    // What a fresh process reads from the file.
    AlertRules reopened()
    {
        UserDefaults fresh(path());
        return AlertRuleStore(&fresh).value();
    }

    QJsonObject storedJson() const
    {
        const auto data = defaults->data(SettingsKeys::alertRules);
        if (!data) return {};
        return QJsonDocument::fromJson(*data).object();
    }

    // Puts raw stored rules in the file and opens the store over them.
    void seed(const QJsonObject& rules)
    {
        store.reset();
        {
            UserDefaults raw(path());
            raw.setData(SettingsKeys::alertRules, QJsonDocument(rules).toJson(QJsonDocument::Compact));
        }
        open();
    }

    // Saves the widget drawn in the light or the dark palette, which stays the application's.
    static void shoot(QWidget* widget, const QString& name, QSize size, bool dark)
    {
        QApplication::setPalette(dark ? KitPalette::dark() : KitPalette::light());
        widget->setPalette(QApplication::palette());
        widget->resize(size);
        widget->show();
        QApplication::processEvents();
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(screenshotFile(name, dark)));
    }

    // Saves the widget drawn in the light and the dark palette.
    static void shoot(QWidget* widget, const QString& name, QSize size)
    {
        for (const bool dark : { false, true }) shoot(widget, name, size, dark);
        QApplication::setPalette(KitPalette::light());
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AlertRuleStore> store;
    std::unique_ptr<QSignalSpy> writes;
};

} // namespace vantorel::test
