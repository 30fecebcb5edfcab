#include "platform/UserDefaults.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include "support/TestPrinters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vantorel;

TEST(UserDefaults, ValuesKeepTheirTypesAcrossALoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/settings.json");
    {
        UserDefaults d(path);
        d.setBool("b", true);
        d.setInteger("i", (qint64(1) << 60) + 1);
        d.setDouble("d", 0.7);
        d.setDouble("nan", std::nan(""));
        d.setString("s", "text");
        d.setData("data", QByteArray("\x00\x01\xff", 3));
        d.setList("l", { 1, "two", true });
        d.setDictionary("m", { { "k", 2.5 } });
    }
    UserDefaults d(path);
    EXPECT_EQ(d.boolValue("b"), true);
    EXPECT_EQ(d.integer("i"), (qint64(1) << 60) + 1);
    EXPECT_EQ(d.number("d"), 0.7);
    EXPECT_TRUE(std::isnan(d.number("nan").value()));
    EXPECT_EQ(d.string("s"), "text");
    EXPECT_EQ(d.data("data"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(d.list("l"), (QVariantList { qlonglong(1), "two", true }));
    EXPECT_EQ(d.dictionary("m"), (QVariantMap { { "k", 2.5 } }));
}

TEST(UserDefaults, AValueOfTheWrongTypeCountsAsMissing)
{
    UserDefaults d({});
    d.setString("n", "5");
    d.setInteger("i", 5);
    EXPECT_EQ(d.number("n"), std::nullopt);
    EXPECT_EQ(d.integer("n"), std::nullopt);
    EXPECT_EQ(d.boolValue("i"), std::nullopt);
    EXPECT_EQ(d.number("i"), 5.0); // an integer is a number
    EXPECT_EQ(d.string("missing"), std::nullopt);
    EXPECT_FALSE(d.object("missing").isValid());
}

TEST(UserDefaults, FileIsPrivateAndChangesAreSignalled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    UserDefaults d(path);
    QSignalSpy spy(&d, &UserDefaults::changed);
    d.setBool("x", true);
    d.remove("x");
    d.remove("x"); // nothing to remove: no signal
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toString(), "x");
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(d.lastWriteSucceeded());
}

TEST(UserDefaults, ACorruptFileStartsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"values\": {\"a\": {\"t\": \"int\", \"v\": \"12x\"}, \"b\": {\"t\":\"bool\",\"v\":true}}");
    f.close();
    UserDefaults d(path);
    EXPECT_FALSE(d.contains("a"));
    EXPECT_FALSE(d.contains("b")); // the whole file is unreadable
}

TEST(UserDefaults, StandardCanBeReplaced)
{
    UserDefaults mine({});
    UserDefaults::setStandard(&mine);
    UserDefaults::standard().setString("k", "v");
    EXPECT_EQ(mine.string("k"), "v");
    UserDefaults::setStandard(nullptr);
}
