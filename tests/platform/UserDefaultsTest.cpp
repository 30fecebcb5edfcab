/*
 * Tests the settings store: it keeps typed values in one JSON file, where each entry records its
 * kind and its content, and it moves large values out to files in a folder beside that file. Each
 * test builds a store on a temporary folder, or on a SmallDisk that can be filled or made
 * read-only, then reads the bytes, modes and inodes on disk directly. Most tests open a second
 * instance on the same path, because what a restart reads is what counts. LogCapture checks that
 * each problem is logged once, and StallWatch checks that no read blocks.
 */
#include "platform/UserDefaults.h"

#include "support/Patience.h"
#include "support/SmallDisk.h"
#include "support/LogCapture.h"
#include "support/TestPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vantorel;
using vantorel::test::LogCapture;
using vantorel::test::SmallDisk;

// The first instance lives in its own block and is destroyed before the second one reads. The path
// names a subfolder that does not exist yet, so the write has to create it.
TEST(UserDefaults, ValuesKeepTheirTypesAcrossALoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/settings.json");
    {
        UserDefaults d(path);
        d.setBool("b", true);
        // 2^60 + 1 needs 61 significant bits, but a double holds 53, so a round trip through a
        // JSON number would come back as 2^60. The equality shows integers are kept exactly.
        d.setInteger("i", (qint64(1) << 60) + 1);
        d.setDouble("d", 0.7);
        d.setDouble("nan", std::nan(""));
        d.setString("s", "text");
        d.setData("data", QByteArray("\x00\x01\xff", 3));
        // A plain int in the list comes back as qlonglong, so the expected list uses that type.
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
    // Lookups are strict about kind: the string "5" is no number and no integer. Widening an
    // integer to a double, checked just below, is the only conversion allowed.
    EXPECT_EQ(d.number("n"), std::nullopt);
    EXPECT_EQ(d.integer("n"), std::nullopt);
    EXPECT_EQ(d.boolValue("i"), std::nullopt);
    EXPECT_EQ(d.number("i"), 5.0); // an integer is a number
    EXPECT_EQ(d.string("missing"), std::nullopt);
    // A missing key gives an invalid QVariant, not a default value.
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
    // Only a real change emits: one set and one effective remove give exactly two signals, each
    // carrying the key.
    d.remove("x"); // nothing to remove: no signal
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[0][0].toString(), "x");
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mode is checked against 0600 whatever the process umask, so the store sets the mode
    // itself.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(d.lastWriteSucceeded());
}

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t modeOf(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    // The 07777 mask keeps the setuid, setgid and sticky bits too, so an extra bit on a copy kept
    // aside would fail the comparison.
    return info.st_mode & 07777;
}

// The files next to `path` whose names say they were kept aside.
QStringList keptAside(const QString& path)
{
    const QFileInfo info(path);
    // The pattern matches the suffix a copy kept aside gets, so any number of copies of one file
    // are listed.
    return QDir(info.absolutePath()).entryList({ info.fileName() + ".unreadable-*" }, QDir::Files);
}

} // namespace

TEST(UserDefaults, AnUnreadableFileIsKeptAsideBeforeAnythingIsWritten)
{
    // Each case fails to load for a different reason, and each must produce exactly one copy kept
    // aside and one log line naming that reason.
    const struct {
        const char* name;
        QByteArray content;
        qint64 size; // grown with a hole to this size when set
        const char* reason;
    } cases[] = {
        { "cut short", "{\"values\": {\"a\": {\"t\": \"int\", \"v\": \"12\"}, \"b\": {\"t\":\"bool\",\"v\":true}}", 0,
            "not JSON" },
        { "empty", "", 0, "not JSON" },
        { "a list at the top", "[{\"values\":{}}]", 0, "not a settings document" },
        { "values not an object", "{\"version\":1,\"values\":[]}", 0, "not a settings document" },
        { "over the size cap", "{\"values\":{}}", 64ll * 1024 * 1024 + 1, "larger than" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
            if (c.size) {
                // The resize adds a hole, so the file is one byte past 64 MiB without that many
                // bytes being written.
                ASSERT_TRUE(f.resize(c.size));
            }
        }
        ::chmod(QFile::encodeName(path).constData(), 0644);
        LogCapture log;

        UserDefaults d(path);

        EXPECT_FALSE(d.contains("a"));
        EXPECT_FALSE(d.contains("b"));
        const QStringList aside = keptAside(path);
        ASSERT_EQ(aside.size(), 1);
        const QString asidePath = dir.filePath(aside.first());
        // The copy's name ends in a UTC timestamp: eight digits for the date, T, six digits for
        // the time, and Z.
        EXPECT_TRUE(QRegularExpression("^settings\\.json\\.unreadable-\\d{8}T\\d{6}Z$").match(aside.first()).hasMatch())
            << aside.first().toStdString();
        // The original was set to 0644 before loading, so a 0600 copy shows that keeping aside
        // sets the mode rather than inheriting it.
        EXPECT_EQ(modeOf(asidePath), 0600u);
        // For the sparse case only the size is compared, which avoids reading 64 MiB back.
        EXPECT_EQ(QFileInfo(asidePath).size(), c.size ? c.size : c.content.size());
        if (!c.size) {
            EXPECT_EQ(bytesOf(asidePath), c.content);
        }
        // Exactly one line names the copy, under the platform logging category, so the user can
        // find it.
        const QStringList said = log.containing(asidePath);
        ASSERT_EQ(said.size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(said.first().startsWith("vantorel.platform: ")) << said.first().toStdString();
        EXPECT_TRUE(said.first().contains(c.reason)) << said.first().toStdString();

        d.setBool("c", true);
        EXPECT_TRUE(d.lastWriteSucceeded());
        EXPECT_EQ(UserDefaults(path).boolValue("c"), true);
        // After the first successful write the folder still holds the same single copy: a write
        // does not keep the file aside a second time.
        EXPECT_EQ(keptAside(path), aside);
    }
}

// Another process's settings, read only: what it finds is left where and as it is, readable or
// not, and nothing is written there.
TEST(UserDefaults, ReadOnlySettingsAreReadAndNeverTouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        UserDefaults writer(path);
        ASSERT_TRUE(writer.set(QStringLiteral("n"), qint64(7)));
        // Twice the threshold sends this string to a file of its own, so the listing covers the
        // main file and a large value's file alike.
        ASSERT_TRUE(writer.set(QStringLiteral("large"), QString(2 * UserDefaults::largeValueBytes, u'x')));
    }
    // The listing walks subfolders, hidden entries and folders, and it sorts the full paths. Any
    // entry created, removed or renamed therefore changes the comparison.
    const auto listing = [&] {
        QStringList names;
        QDirIterator it(dir.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            names.append(it.next());
        names.sort();
        return names;
    };
    const QStringList before = listing();
    UserDefaults reader(path, UserDefaults::ReadOnly {});
    EXPECT_EQ(reader.integer(QStringLiteral("n")), 7);
    EXPECT_EQ(reader.string(QStringLiteral("large")).value_or(QString()).size(), 2 * UserDefaults::largeValueBytes);
    // A set on a read-only store fails and also leaves the value in memory unchanged.
    EXPECT_FALSE(reader.set(QStringLiteral("n"), qint64(8)));
    EXPECT_EQ(reader.integer(QStringLiteral("n")), 7);
    EXPECT_EQ(listing(), before);

    // Unreadable, main file and large value's file alike: left in place.
    for (QString file : listing()) {
        // Every regular file, the large value's file included, is made unparseable, while folders
        // stay.
        if (!QFileInfo(file).isFile()) continue;
        QFile spoilt(file);
        ASSERT_TRUE(spoilt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        spoilt.write("{not json");
    }
    // The name has the form of a temporary file: a dot, the settings file's name, a dot and six
    // characters.
    QFile leftover(dir.filePath(".settings.json.a1B2c3")); // a write cut short
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    const QStringList spoilt = listing();
    UserDefaults spoiltReader(path, UserDefaults::ReadOnly {});
    EXPECT_FALSE(spoiltReader.contains(QStringLiteral("n")));
    // A read-only store removes nothing, not even a leftover of the temporary form; the listing
    // compared below proves it is still there.
    EXPECT_EQ(spoiltReader.removeLeftovers(), 0);
    EXPECT_FALSE(spoiltReader.set(QStringLiteral("n"), qint64(8)));
    EXPECT_EQ(listing(), spoilt);
}

TEST(UserDefaults, AFifoOrADeviceInPlaceOfTheFileNeitherBlocksNorReadsForever)
{
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
    } cases[] = {
        { "FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; } },
        { "link to /dev/zero", [](const QString& p) { return QFile::link("/dev/zero", p); } },
        { "link to /dev/urandom", [](const QString& p) { return QFile::link("/dev/urandom", p); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.json");
        ASSERT_TRUE(c.make(path));
        LogCapture log;
        const test::StallWatch watch; // a FIFO opened for reading without a writer blocks forever
        UserDefaults d(path);
        EXPECT_FALSE(watch.stalled());
        EXPECT_FALSE(d.contains("x"));
        // One log line per bad file; the link to a device is treated like the FIFO and is never
        // read.
        EXPECT_EQ(log.containing("not a readable regular file").size(), 1) << log.lines().join('\n').toStdString();

        // The first write puts a regular file in its place; the device itself is never written.
        d.setString("x", "y");
        EXPECT_TRUE(d.lastWriteSucceeded());
        // The write replaced the link itself with a regular file instead of following it into the
        // device.
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(UserDefaults(path).string("x"), "y");
    }
}

TEST(UserDefaults, AFailedSaveKeepsTheFileOnDiskAndIsLoggedOnce)
{
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const QString path = disk.filePath("settings.json");
    UserDefaults d(path);
    d.setString("name", "before");
    ASSERT_TRUE(d.lastWriteSucceeded());
    ASSERT_TRUE(disk.fill());
    LogCapture log;

    d.setString("name", QString(3000, u'a')); // below the size of a file of its own
    EXPECT_FALSE(d.lastWriteSucceeded());
    // The second failure is expected to add no second log line: the count below stays at one
    // across both writes.
    d.setString("other", QString(3000, u'b'));
    EXPECT_FALSE(d.lastWriteSucceeded());

    EXPECT_EQ(UserDefaults(path).string("name"), "before");
    // The log is matched on this phrase, and the reason from the file system must be part of the
    // same line.
    const QStringList said = log.containing("Settings could not be saved");
    ASSERT_EQ(said.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(said.first().contains("No space left on device")) << said.first().toStdString();
    EXPECT_FALSE(said.first().contains("aaaa")); // never a stored value
}

TEST(UserDefaults, AnUnreadableFileOnAReadOnlyDiskIsNeverWrittenOver)
{
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const QString path = disk.filePath("settings.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"values\":{\"cut");
    }
    ASSERT_TRUE(disk.makeReadOnly());
    LogCapture log;

    // The load fails to parse the cut file, and keeping it aside also fails on the read-only disk.
    UserDefaults d(path);
    d.setBool("x", true);

    EXPECT_FALSE(d.lastWriteSucceeded());
    EXPECT_EQ(bytesOf(path), "{\"values\":{\"cut");
    // Each of the three messages appears once: the copy aside could not be made, the file is
    // therefore left alone, and the save failed.
    EXPECT_EQ(log.containing("cannot be written").size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.containing("will not be written over").size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.containing("Settings could not be saved").size(), 1) << log.lines().join('\n').toStdString();
}

namespace {

// A value whose stored form is well over the size that gets a file of its own.
QByteArray largeData(char fill)
{
    // Three times the threshold leaves a wide margin, however the value is encoded when stored.
    return QByteArray(3 * UserDefaults::largeValueBytes, fill);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// stat follows links, and on failure the struct stays zeroed, so a missing file shows inode 0.
struct stat statOf(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Every file below `root`, relative to it.
QStringList filesBelow(const QString& root)
{
    // Paths are made relative to the root so that they can be matched by name; system entries such
    // as FIFOs are counted too.
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

// The settings file of a temporary folder and the folder of its large values.
struct Store {
    // Members are initialised in declaration order, so dir exists before path and folder are
    // derived from it.
    QTemporaryDir dir;
    QString path = dir.filePath("settings.json");
    QString folder = dir.filePath("settings.d");

    QStringList largeFiles() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
    QString onlyLargeFile() const
    {
        const QStringList files = largeFiles();
        // An empty string means zero or several files, and callers assert against it.
        return files.size() == 1 ? folder + u'/' + files.first() : QString();
    }
};

} // namespace

TEST(UserDefaults, LargeValuesOfEveryTypeRoundTripThroughAFreshInstance)
{
    // With 2000 entries both the list and the map are well past the threshold.
    QVariantList longList;
    QVariantMap bigMap;
    for (int i = 0; i < 2000; ++i) {
        longList.append(qlonglong(i));
        bigMap.insert(QString::number(i), i % 2 == 0);
    }
    // Every kind of value is covered, a map nesting a large value inside a list included, and each
    // one is large enough to get a file.
    const QVariant cases[] = {
        largeData('\x07'),
        QString(UserDefaults::largeValueBytes * 2, u'é'),
        longList,
        bigMap,
        QVariantMap { { "nested", QVariantList { largeData('n'), 1.5 } } },
    };
    Store s;
    {
        UserDefaults d(s.path);
        d.setString("small", "kept inline");
        for (int i = 0; i < int(std::size(cases)); ++i)
            d.set(QString::number(i), cases[i]);
        EXPECT_TRUE(d.lastWriteSucceeded());
    }
    // One file per case; the short "small" string stays inline.
    EXPECT_EQ(s.largeFiles().size(), qsizetype(std::size(cases)));
    EXPECT_LT(contentOf(s.path).size(), UserDefaults::largeValueBytes); // only references
    UserDefaults d(s.path);
    EXPECT_EQ(d.string("small"), "kept inline");
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.object(QString::number(i)), cases[i]);
        // The type check catches a value that compares equal after conversion, such as data read
        // back as a string.
        EXPECT_EQ(d.object(QString::number(i)).typeId(), cases[i].typeId());
    }
}

TEST(UserDefaults, AWriteRewritesOnlyTheFilesWhoseContentChanges)
{
    // For each change the test records whether the settings file, the large value's file, both or
    // neither must be replaced.
    const struct {
        const char* name;
        std::function<void(UserDefaults&)> write;
        bool settingsRewritten;
        bool largeFileRewritten;
    } cases[] = {
        { "new large value", [](UserDefaults& d) { d.setData("ledger", largeData('2')); }, false, true },
        { "new small key", [](UserDefaults& d) { d.setBool("other", true); }, true, false },
        { "changed small key", [](UserDefaults& d) { d.setInteger("small", 8); }, true, false },
        { "equal large value", [](UserDefaults& d) { d.setData("ledger", largeData('1')); }, false, false },
        { "equal small value", [](UserDefaults& d) { d.setInteger("small", 7); }, false, false },
        { "equal list",
            [](UserDefaults& d) {
                d.setList("list", { 1, "a" });
            },
            false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        UserDefaults d(s.path);
        d.setData("ledger", largeData('1'));
        d.setInteger("small", 7);
        d.setList("list", { 1, "a" });
        const QString largePath = s.onlyLargeFile();
        ASSERT_FALSE(largePath.isEmpty());
        const QByteArray settingsBefore = contentOf(s.path);
        const QByteArray largeBefore = contentOf(largePath);
        // A rewrite renames a new file over the old one, so the inode changes even when the bytes
        // happen to match. Comparing both inode and content tells a skipped write from an
        // identical one.
        const ino_t settingsInode = statOf(s.path).st_ino;
        const ino_t largeInode = statOf(largePath).st_ino;
        QSignalSpy spy(&d, &UserDefaults::changed);

        c.write(d);

        EXPECT_EQ(spy.size(), 1); // signalled even when nothing had to be written
        EXPECT_TRUE(d.lastWriteSucceeded());
        // A rewrite replaces the file, so an untouched file keeps its inode.
        EXPECT_EQ(statOf(s.path).st_ino != settingsInode, c.settingsRewritten);
        EXPECT_EQ(contentOf(s.path) != settingsBefore, c.settingsRewritten);
        EXPECT_EQ(statOf(largePath).st_ino != largeInode, c.largeFileRewritten);
        EXPECT_EQ(contentOf(largePath) != largeBefore, c.largeFileRewritten);
    }
}

TEST(UserDefaults, LargeValueFilesAndTheirFolderArePrivate)
{
    Store s;
    UserDefaults d(s.path);
    d.setData("ledger", largeData('x'));
    ASSERT_TRUE(d.lastWriteSucceeded());
    EXPECT_EQ(statOf(s.path).st_mode & 0777, 0600u);
    // The folder is 0700, so the names of the large value files are private too.
    EXPECT_EQ(statOf(s.folder).st_mode & 0777, 0700u);
    EXPECT_EQ(statOf(s.onlyLargeFile()).st_mode & 0777, 0600u);
}

TEST(UserDefaults, HostileKeysNeverLeaveTheLargeValueFolder)
{
    // Keys with path parts, an empty key, an overlong key and a NUL inside must all map to file
    // names that stay within the folder.
    const QString keys[] = {
        "../../x",
        "a/b",
        "/tmp/absolute",
        "..",
        ".",
        "cloud-cache-../../../escaped",
        QString(300, u'k'),
        "",
        QString::fromUtf8("nul\0inside", 10),
    };
    Store s;
    {
        UserDefaults d(s.path);
        for (const QString& key : keys)
            d.setData(key, largeData('h'));
        EXPECT_TRUE(d.lastWriteSucceeded());
    }
    // Only the settings file and one plainly named file per key, all inside the temporary folder.
    const QStringList files = filesBelow(s.dir.path());
    // Keys plus one: every key got its own file and no two keys share one.
    EXPECT_EQ(files.size(), qsizetype(std::size(keys)) + 1);
    EXPECT_TRUE(files.contains("settings.json"));
    // Whatever the key, a file is named only by 64 lowercase hex digits and .json.
    const QRegularExpression plainName(QStringLiteral("^settings\\.d/[0-9a-f]{64}\\.json$"));
    for (const QString& file : files)
        EXPECT_TRUE(file == "settings.json" || plainName.match(file).hasMatch()) << file.toStdString();

    UserDefaults d(s.path);
    for (const QString& key : keys)
        EXPECT_EQ(d.data(key), largeData('h')) << key.toStdString();
}

TEST(UserDefaults, AnOlderFileWithALargeValueInsideStillLoads)
{
    Store s;
    const QByteArray ledger = largeData('L');
    {
        QFile f(s.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is written by hand with the large value inline and base64-encoded, the form a
        // file has when it was saved without separate files.
        f.write("{\"version\":1,\"values\":{\"deliveryLedger\":{\"t\":\"data\",\"v\":\"" + ledger.toBase64()
            + "\"},\"s\":{\"t\":\"string\",\"v\":\"x\"}}}");
    }
    {
        UserDefaults d(s.path);
        EXPECT_EQ(d.data("deliveryLedger"), ledger);
        EXPECT_EQ(d.string("s"), "x");
        d.setString("s", "y"); // another key: the large value stays readable
    }
    {
        UserDefaults d(s.path);
        EXPECT_EQ(d.data("deliveryLedger"), ledger);
        EXPECT_EQ(d.string("s"), "y");
        d.setData("deliveryLedger", ledger + "more"); // its own write moves it out
        EXPECT_TRUE(d.lastWriteSucceeded());
    }
    EXPECT_EQ(s.largeFiles().size(), 1);
    // The first 100 base64 characters no longer appear, so the value left the settings file once
    // its own key was written.
    EXPECT_FALSE(contentOf(s.path).contains(ledger.toBase64().left(100)));
    UserDefaults d(s.path);
    EXPECT_EQ(d.data("deliveryLedger"), ledger + "more");
    EXPECT_EQ(d.string("s"), "y");
}

TEST(UserDefaults, ABrokenLargeValueFileReadsAsMissing)
{
    const struct {
        const char* name;
        // Each damage gets the store, the big value's file and another key's file, so some cases
        // can swap content or rewrite the reference.
        std::function<void(const Store&, const QString& file, const QString& otherFile)> damage;
    } cases[] = {
        { "deleted", [](const Store&, const QString& f, const QString&) { QFile::remove(f); } },
        { "empty",
            [](const Store&, const QString& f, const QString&) { QFile(f).open(QIODevice::WriteOnly); } },
        { "not JSON",
            [](const Store&, const QString& f, const QString&) {
                QFile file(f);
                file.open(QIODevice::WriteOnly);
                file.write("\x01garbage{");
            } },
        { "cut short",
            [](const Store&, const QString& f, const QString&) {
                const QByteArray all = contentOf(f);
                QFile file(f);
                file.open(QIODevice::WriteOnly);
                file.write(all.left(all.size() / 2));
            } },
        { "another key's file",
            [](const Store&, const QString& f, const QString& other) {
                // The copy holds another key's stored content, so the loader must not accept it as
                // the value of "big".
                QFile::remove(f);
                QFile::copy(other, f);
            } },
        { "value of an unknown type",
            [](const Store&, const QString& f, const QString&) {
                QFile file(f);
                file.open(QIODevice::WriteOnly);
                file.write("{\"key\":\"big\",\"value\":{\"t\":\"int\",\"v\":\"12x\"}}");
            } },
        { "replaced by a folder",
            [](const Store&, const QString& f, const QString&) {
                QFile::remove(f);
                QDir().mkdir(f);
            } },
        { "settings file names another path",
            [](const Store& s, const QString& f, const QString&) {
                // The reference now points outside the folder at the settings file itself, and it
                // must read as missing instead of being followed.
                QByteArray settings = contentOf(s.path);
                settings.replace(QFileInfo(f).fileName().toLatin1(), "../settings.json");
                QFile file(s.path);
                file.open(QIODevice::WriteOnly);
                file.write(settings);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        QString bigFile;
        QString otherFile;
        {
            UserDefaults d(s.path);
            d.setData("big", largeData('b'));
            // The file is captured while it is the only one, which tells it apart from "other"'s
            // file.
            bigFile = s.onlyLargeFile();
            d.setData("other", largeData('o'));
            d.setString("small", "s");
            for (const QString& name : s.largeFiles())
                if (s.folder + u'/' + name != bigFile) otherFile = s.folder + u'/' + name;
        }
        ASSERT_FALSE(bigFile.isEmpty());
        ASSERT_FALSE(otherFile.isEmpty());
        c.damage(s, bigFile, otherFile);

        UserDefaults d(s.path);
        EXPECT_FALSE(d.contains("big"));
        EXPECT_FALSE(d.object("big").isValid());
        // Damage to one value's file affects no other key.
        EXPECT_EQ(d.data("other"), largeData('o'));
        EXPECT_EQ(d.string("small"), "s");
    }
}

TEST(UserDefaults, ALargeValueRemovedOrShrunkLosesItsFile)
{
    const struct {
        const char* name;
        std::function<void(UserDefaults&)> change;
        QVariant expected;
    } cases[] = {
        { "removed", [](UserDefaults& d) { d.remove("ledger"); }, QVariant() },
        { "shrunk", [](UserDefaults& d) { d.setData("ledger", "tiny"); }, QByteArray("tiny") },
        { "small of another type", [](UserDefaults& d) { d.setBool("ledger", false); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        {
            UserDefaults d(s.path);
            d.setData("keep", largeData('k'));
            // Taken before "ledger" is added, so this names only "keep"'s file.
            const QStringList keptFile = s.largeFiles();
            d.setData("ledger", largeData('r'));
            ASSERT_EQ(s.largeFiles().size(), 2);
            c.change(d);
            EXPECT_TRUE(d.lastWriteSucceeded());
            // Only "keep"'s file remains: the change deleted "ledger"'s file at once, whether the
            // value went away or became small.
            EXPECT_EQ(s.largeFiles(), keptFile);
        }
        UserDefaults d(s.path);
        EXPECT_EQ(d.object("ledger"), c.expected);
        // After "small of another type" the value must read back as a bool, not as data.
        EXPECT_EQ(d.object("ledger").typeId(), c.expected.typeId());
        EXPECT_EQ(d.data("keep"), largeData('k'));
    }
}

TEST(UserDefaults, AFailedLargeValueWriteIsReportedAndTheValueKept)
{
    Store s;
    UserDefaults d(s.path);
    d.setData("ledger", largeData('1'));
    const QString largePath = s.onlyLargeFile();
    ASSERT_FALSE(largePath.isEmpty());
    // A folder where the file belongs makes replacing the file fail.
    ASSERT_TRUE(QFile::remove(largePath));
    // A folder at the file's path makes replacing that file fail.
    ASSERT_TRUE(QDir().mkdir(largePath));

    d.setData("ledger", largeData('2'));
    EXPECT_FALSE(d.lastWriteSucceeded());
    EXPECT_EQ(UserDefaults(s.path).data("ledger"), largeData('2')); // kept in the settings file

    ASSERT_TRUE(QDir().rmdir(largePath));
    d.setData("ledger", largeData('3'));
    EXPECT_TRUE(d.lastWriteSucceeded());
    // With the folder gone the next write moves the value back out: the file is filled and the
    // settings file is small again.
    EXPECT_EQ(contentOf(largePath).isEmpty(), false);
    EXPECT_LT(contentOf(s.path).size(), UserDefaults::largeValueBytes);
    EXPECT_EQ(UserDefaults(s.path).data("ledger"), largeData('3'));
}

TEST(UserDefaults, AFailedSettingsWriteNeverCostsALargeValueItsFile)
{
    Store s;
    UserDefaults d(s.path);
    d.setData("ledger", largeData('1'));
    const QString largePath = s.onlyLargeFile();
    ASSERT_FALSE(largePath.isEmpty());
    const QByteArray settings = contentOf(s.path);
    // A folder where the settings file belongs makes replacing it fail.
    ASSERT_TRUE(QFile::remove(s.path));
    // A folder at the settings path makes the main write fail while the large file is still
    // present.
    ASSERT_TRUE(QDir().mkdir(s.path));

    // The value is now small, which would normally free its file. The settings file could not be
    // written, though, so the one on disk still names that file.
    d.setData("ledger", "small now");
    EXPECT_FALSE(d.lastWriteSucceeded());
    // The settings file on disk still names the large value's file, so that file stays.
    ASSERT_TRUE(QDir().rmdir(s.path));
    QFile restored(s.path);
    ASSERT_TRUE(restored.open(QIODevice::WriteOnly));
    restored.write(settings);
    restored.close();
    // The restored settings still read the large value, so the file survived the failed write.
    EXPECT_EQ(UserDefaults(s.path).data("ledger"), largeData('1'));

    // Large again: its file is written anew and must survive the clean-up of files no longer named.
    d.setData("ledger", largeData('2'));
    // A new large file under the same name must not be removed as if it were still unreferenced.
    EXPECT_TRUE(d.lastWriteSucceeded());
    EXPECT_EQ(UserDefaults(s.path).data("ledger"), largeData('2'));
}

// A change that does not reach the disk is taken back, so that what the store holds is what a
// restart reads, and the caller learns why; on a full and on a read-only file system, for a small
// and a large value.
TEST(UserDefaults, AChangeThatDoesNotReachTheDiskIsTakenBackWithTheReason)
{
    struct Case {
        const char* name;
        bool readOnly;
        QByteArray value;
        const char* reason;
    };
    const QList<Case> cases {
        { "full, small", false, QByteArray(3000, 'n'), "No space left on device" },
        { "full, large", false, largeData('n'), "No space left on device" },
        { "read-only, small", true, "new", "Read-only file system" },
        { "read-only, large", true, largeData('n'), "Read-only file system" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk;
        // The skip ends the whole test, so on a machine without a small disk no case runs.
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
        const QString path = disk.filePath("settings.json");
        UserDefaults d(path);
        ASSERT_TRUE(d.setData("k", "old"));
        // Each case runs once on a full disk and once on a read-only one.
        ASSERT_TRUE(c.readOnly ? disk.makeReadOnly() : disk.fill());
        QSignalSpy changed(&d, &UserDefaults::changed);

        // Saved carries the file system's reason on failure, and the store takes the change back.
        const UserDefaults::Saved saved = d.setData("k", c.value);
        ASSERT_FALSE(saved);
        EXPECT_TRUE(saved.error().contains(c.reason)) << saved.error().toStdString();
        EXPECT_EQ(d.data("k"), "old");
        EXPECT_EQ(changed.size(), 1); // observers read the key again
        EXPECT_FALSE(d.lastWriteSucceeded());
        // A remove on the same broken disk fails as well and leaves the value.
        EXPECT_FALSE(d.remove("k"));
        EXPECT_EQ(d.data("k"), "old");
        EXPECT_EQ(UserDefaults(path).data("k"), "old");
        // Setting what is stored writes nothing, so it is kept even now.
        EXPECT_TRUE(d.setData("k", "old"));
    }
}

TEST(UserDefaults, AValueThatCannotBeReadIsWrittenBackAndKeptAsideBeforeItsKeyChanges)
{
    Store s;
    {
        QFile f(s.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "odd" has a kind the store does not know; "plain" decodes as data but is marked
        // unreadable later.
        f.write(R"({"version":1,"values":{"odd":{"t":"someday","v":[1,2]},"plain":{"t":"data","v":"eyJhIjoxfQ=="}}})");
    }
    LogCapture log;
    UserDefaults d(s.path);
    // The undecodable entry reads as missing and is logged once under its key.
    EXPECT_FALSE(d.object("odd").isValid());
    EXPECT_EQ(log.containing("Stored value odd").size(), 1) << log.lines().join('\n').toStdString();

    // Other keys' writes carry it along untouched.
    ASSERT_TRUE(d.setBool("other", true));
    // Another key's save writes the unknown entry back exactly as stored.
    EXPECT_TRUE(contentOf(s.path).contains(R"("odd":{"t":"someday","v":[1,2]})")) << contentOf(s.path).toStdString();

    // Its owner could not read "plain" either.
    d.markUnreadable("plain");
    // Changing a marked key first keeps its old value aside under a new key.
    ASSERT_TRUE(d.setData("plain", "[]"));
    ASSERT_TRUE(d.setString("odd", "new"));
    const QStringList aside = d.keptAsideKeys();
    ASSERT_EQ(aside.size(), 2) << aside.join(' ').toStdString();
    // "odd" is listed first, although "plain"'s copy was kept first.
    EXPECT_TRUE(aside[0].startsWith("odd.unreadable-"));
    EXPECT_TRUE(aside[1].startsWith("plain.unreadable-"));

    const QByteArray stored = contentOf(s.path);
    EXPECT_TRUE(stored.contains(R"({"t":"someday","v":[1,2]})")) << stored.toStdString();
    EXPECT_TRUE(stored.contains(R"({"t":"data","v":"eyJhIjoxfQ=="})")) << stored.toStdString();
    UserDefaults again(s.path);
    // A copy aside is an ordinary data key that a fresh instance can read.
    EXPECT_EQ(again.data(aside[1]), QByteArray(R"({"a":1})"));
    EXPECT_EQ(again.string("odd"), "new");
    EXPECT_EQ(again.data("plain"), "[]");

    // Kept aside once: a later change replaces only the key's own value.
    ASSERT_TRUE(d.setData("plain", "[1]"));
    // The mark is used once: a further change adds no copy.
    EXPECT_EQ(d.keptAsideKeys(), aside);
}

// Each start with a value its owner cannot read keeps another copy aside, and the settings file
// carries every copy at each write: of one key's copies the first (what stood before the trouble
// began) and the newest are kept. Other keys' copies are their own.
TEST(UserDefaults, OfTheValuesOneKeyCouldNotReadTheFirstAndTheNewestAreKept)
{
    Store s;
    {
        UserDefaults first(s.path);
        ASSERT_TRUE(first.setData("plain", "bad 0"));
        ASSERT_TRUE(first.setData("other", "odd"));
        // "other" gets one copy aside here, which the twelve later starts must never drop.
        first.markUnreadable("other");
        ASSERT_TRUE(first.setData("other", "new"));
    }
    // As many starts as leave more copies than are kept; most fall in the same second, so that
    // their names carry numbers past 9.
    constexpr int starts = 12;
    for (int i = 1; i <= starts; ++i) {
        UserDefaults d(s.path);
        d.markUnreadable("plain");
        ASSERT_TRUE(d.setData("plain", "bad " + QByteArray::number(i)));
        // The bound is the kept copies plus one: three of "plain"'s and the single copy of
        // "other".
        ASSERT_LE(d.keptAsideKeys().size(), UserDefaults::keptAsideCopies + 1);
    }
    UserDefaults again(s.path);
    QStringList kept;
    QStringList others;
    for (const QString& key : again.keptAsideKeys()) {
        if (key.startsWith("plain.unreadable-"))
            kept.append(QString::fromLatin1(again.data(key).value_or("?")));
        else
            others.append(QString::fromLatin1(again.data(key).value_or("?")));
    }
    kept.sort();
    // Of "bad 0" to "bad 11", the first and the two newest remain; "bad 12" is the current value,
    // not a copy. The suffixes past 9 check that the newest are found among names such as -2 and
    // -10.
    EXPECT_EQ(kept, (QStringList { "bad 0", "bad 10", "bad 11" }));
    static_assert(UserDefaults::keptAsideCopies == 3);
    EXPECT_EQ(others, QStringList { "odd" });
    EXPECT_EQ(again.data("plain"), "bad 12");
}

// Whatever kind a stored value claims, one whose content does not decode as that kind reads as
// missing, is written back as stored at every other key's save, and is kept aside as stored
// when its own key changes. Values that decode are the control: they are read and kept alike.
TEST(UserDefaults, EveryKindOfValueThatCannotBeDecodedIsKeptExactlyAsStored)
{
    // Each case is one entry's raw JSON and says whether it should decode. Those that do are the
    // control.
    const struct {
        const char* name;
        const char* stored; // the entry's JSON
        bool decodes;
    } cases[] = {
        { "bool that is text", R"({"t":"bool","v":"yes"})", false },
        { "integer that is no number", R"({"t":"int","v":"12x"})", false },
        { "integer stored as a JSON number", R"({"t":"int","v":12})", false },
        { "double that is a word", R"({"t":"double","v":"many"})", false },
        { "string that is a number", R"({"t":"string","v":5})", false },
        { "data that is not base64", R"({"t":"data","v":"!!!"})", false },
        { "data with a space", R"({"t":"data","v":"YWJj ZGVm"})", false },
        { "data beyond Latin-1", R"({"t":"data","v":"YWJj\u20ac"})", false },
        { "data with padding inside", R"({"t":"data","v":"YQ==YQ=="})", false },
        { "data without its padding", R"({"t":"data","v":"YQ"})", false },
        { "list with one unreadable element", R"({"t":"list","v":[{"t":"bool","v":true},{"t":"data","v":"!!!"}]})", false },
        { "dictionary with one unreadable element", R"({"t":"dict","v":{"a":{"t":"int","v":"1"},"b":{"t":"int","v":"x"}}})", false },
        { "list nested in a dictionary", R"({"t":"dict","v":{"a":{"t":"list","v":[{"t":"someday"}]}}})", false },
        { "a type of no kind", R"({"t":"someday","v":1})", false },
        { "not an entry", R"("plain text")", false },
        { "data of a wrong shape for its owner", R"({"t":"data","v":"eyJhIjoxfQ=="})", true },
        { "empty data", R"({"t":"data","v":""})", true },
        { "list of values", R"({"t":"list","v":[{"t":"bool","v":true},{"t":"string","v":"x"}]})", true },
    };
    // Reads one key's raw JSON from the file on disk, or an undefined value when the key or the
    // file is missing.
    const auto entry = [](const QString& path, const QString& key) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QJsonValue();
        return QJsonDocument::fromJson(file.readAll()).object().value(u"values").toObject().value(key);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        // Wrapping the entry in brackets lets a bare JSON string such as "plain text" be parsed,
        // since a document must be an array or an object.
        const QJsonValue stored = QJsonDocument::fromJson(QByteArray("[") + c.stored + "]").array().first();
        ASSERT_FALSE(stored.isUndefined());
        {
            QFile f(s.path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(R"({"version":1,"values":{"alertRules":)") + c.stored + "}}");
        }
        UserDefaults d(s.path);
        EXPECT_EQ(d.object("alertRules").isValid(), c.decodes);

        // Another setting's save writes it back as it was stored.
        ASSERT_TRUE(d.setBool("other", true));
        if (!c.decodes) {
            // Only undecodable entries must come back equal as raw JSON; a decodable one may be
            // written out again in the store's own form.
            EXPECT_EQ(entry(s.path, "alertRules"), stored) << contentOf(s.path).toStdString();
        }
        EXPECT_EQ(UserDefaults(s.path).object("alertRules").isValid(), c.decodes);

        // Its own change keeps it aside as stored; a value that decoded is simply replaced.
        ASSERT_TRUE(d.setData("alertRules", "[]"));
        const QStringList aside = d.keptAsideKeys();
        // A value that decoded is replaced with no copy kept, even when it has a shape its owner
        // would not use, because nothing marked it unreadable.
        if (c.decodes) {
            EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(aside.first().startsWith("alertRules.unreadable-"));
        EXPECT_EQ(entry(s.path, aside.first()), stored) << contentOf(s.path).toStdString();
        EXPECT_EQ(UserDefaults(s.path).data("alertRules"), "[]");
    }
}

TEST(UserDefaults, AKeepingAsideThatFailsIsTakenBackWithTheChange)
{
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const QString path = disk.filePath("settings.json");
    {
        UserDefaults first(path);
        ASSERT_TRUE(first.setData("plain", "not a list"));
    }
    UserDefaults d(path);
    // The mark is set, then the disk is made read-only, so the copy aside and the change must fail
    // together.
    d.markUnreadable("plain");
    ASSERT_TRUE(disk.makeReadOnly());

    EXPECT_FALSE(d.setData("plain", "[]"));
    // The failed change also undoes the copy aside, and the old value stays in memory.
    EXPECT_TRUE(d.keptAsideKeys().isEmpty());
    EXPECT_EQ(d.data("plain"), "not a list");
    // Still unreadable to its owner: the next change that reaches the disk keeps it aside.
    ASSERT_TRUE(disk.makeWritable());
    // The mark survived the failure, so this change, which reaches the disk, keeps the old value
    // aside.
    ASSERT_TRUE(d.setData("plain", "[]"));
    ASSERT_EQ(d.keptAsideKeys().size(), 1);
    EXPECT_EQ(UserDefaults(path).data(d.keptAsideKeys().first()), "not a list");
}
