#include "platform/SmallFile.h"

#include "support/Patience.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <csignal>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace vantorel;
using vantorel::test::SmallDisk;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

mode_t modeOf(const QString& path)
{
    struct stat st { };
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// While it lives, no file of this process may grow past `bytes`: a write past it fails with
// "File too large", in the kernel, on any file system.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN); // the error, not the signal, is the point
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved { };
    void (*m_handler)(int) = nullptr;
};

} // namespace

namespace {

const QByteArray goodSettings = "{\"version\":1,\"values\":{\"kept\":{\"t\":\"bool\",\"v\":true}}}";

// Writes a good file into `folder`, lets `refuse` make the disk refuse more, then checks that a
// write of a new, larger content fails with `error` and leaves the good file and nothing else.
void expectAFailedWriteKeepsTheOldFile(const QString& folder, const std::function<void()>& refuse, const char* error)
{
    const QString path = QDir(folder).filePath("settings.json");
    ASSERT_TRUE(SmallFile::writeAtomically(path, goodSettings));
    refuse();
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);

    const auto written = SmallFile::writeAtomically(path, QByteArray(2000, 'n'));
    ASSERT_FALSE(written.has_value());

    const QString failure = written.error();
    EXPECT_TRUE(failure.contains(error)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
    EXPECT_EQ(contentOf(path), goodSettings);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), before)
        << "a temporary file was left behind";
}

} // namespace

TEST(SmallFile, AWriteToAFullDiskKeepsTheOldFileAndSaysWhy)
{
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    expectAFailedWriteKeepsTheOldFile(disk.filePath({}), [&] { ASSERT_TRUE(disk.fill()); }, "No space left on device");
}

TEST(SmallFile, AWritePastTheFileSizeLimitKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    std::optional<FileSizeLimit> limit;
    expectAFailedWriteKeepsTheOldFile(dir.path(), [&] { limit.emplace(100); }, "File too large");
}

TEST(SmallFile, AWrittenFileIsPrivateAndReplacesTheOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("theme.json");
    ASSERT_TRUE(writeFile(path, "old"));
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(SmallFile::writeAtomically(path, "new"));
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A link to a regular file is written through; a link to a device is replaced, never opened.
    const QString target = dir.filePath("real.json");
    ASSERT_TRUE(writeFile(target, "old"));
    const QString link = dir.filePath("link.json");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(SmallFile::writeAtomically(link, "through"));
    EXPECT_EQ(contentOf(target), "through");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    const QString device = dir.filePath("device.json");
    ASSERT_TRUE(QFile::link("/dev/null", device));
    ASSERT_TRUE(SmallFile::writeAtomically(device, "plain"));
    EXPECT_FALSE(QFileInfo(device).isSymLink());
    EXPECT_EQ(contentOf(device), "plain");
}

TEST(SmallFile, AFileReplacedAsReadKeepsItsPermissionsAndNeverOverwritesAnotherWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.ics");
    ASSERT_TRUE(writeFile(path, "old"));
    ::chmod(QFile::encodeName(path).constData(), 0640);

    auto read = SmallFile::readSnapshot(path, 100);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->bytes, "old");
    EXPECT_TRUE(SmallFile::replaceAsRead(path, "new", *read).has_value());
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(modeOf(path), 0640u);

    // Written by someone else after it was read: theirs stays.
    read = SmallFile::readSnapshot(path, 100);
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(writeFile(path, "theirs"));
    const auto refused = SmallFile::replaceAsRead(path, "mine", *read);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().changed);
    EXPECT_EQ(contentOf(path), "theirs");

    // A write that fails leaves the file as it was and says why.
    read = SmallFile::readSnapshot(path, 100);
    ASSERT_TRUE(read.has_value());
    std::optional<Fallible<void, SmallFile::ReplaceFailure>> failed;
    {
        FileSizeLimit limit(2);
        failed = SmallFile::replaceAsRead(path, "longer than two", *read);
    }
    ASSERT_FALSE(failed->has_value());
    EXPECT_FALSE(failed->error().changed);
    EXPECT_TRUE(failed->error().reason.contains("File too large")) << failed->error().reason.toStdString();
    EXPECT_EQ(contentOf(path), "theirs");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ "a.ics" }))
        << "a temporary file was left behind";
}

TEST(SmallFile, ReadsOnlyRegularFilesWithinTheLimitAndNeverBlocks)
{
    QTemporaryDir dir;
    const QString regular = dir.filePath("regular");
    ASSERT_TRUE(writeFile(regular, "12345"));
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString linked = dir.filePath("linked");
    ASSERT_TRUE(QFile::link(regular, linked));
    const QString sparse = dir.filePath("sparse");
    ASSERT_TRUE(QFile(sparse).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(sparse).resize(1 << 20));

    using SmallFile::ReadError;
    const struct {
        QString path;
        qint64 limit;
        std::expected<QByteArray, ReadError> expected;
    } cases[] = {
        { regular, 5, QByteArray("12345") },
        { regular, 4, std::unexpected(ReadError::tooLarge) },
        { linked, 5, QByteArray("12345") },
        { dir.filePath("missing"), 5, std::unexpected(ReadError::missing) },
        { dir.path(), 5, std::unexpected(ReadError::unreadable) },
        { fifo, 5, std::unexpected(ReadError::unreadable) },
        { zero, 1 << 20, std::unexpected(ReadError::unreadable) },
        { sparse, (1 << 20) - 1, std::unexpected(ReadError::tooLarge) },
        { sparse, 1 << 20, QByteArray(1 << 20, '\0') },
    };
    using Read = std::expected<QByteArray, ReadError>;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const test::StallWatch watch; // a FIFO or an endless device would block or read forever
        const auto read = SmallFile::read(c.path, c.limit);
        EXPECT_EQ(read ? Read(*read) : Read(std::unexpected(read.error().kind)), c.expected);
        // The snapshot read tells the same.
        const auto snapshot = SmallFile::readSnapshot(c.path, c.limit);
        EXPECT_EQ(
            snapshot ? Read(snapshot->bytes) : Read(std::unexpected(snapshot.error().kind)), c.expected);
        EXPECT_FALSE(watch.stalled());
    }
}

TEST(SmallFile, AnUnusableFileIsKeptAsideUnderATimedPrivateName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    const QDateTime time(QDate(2026, 3, 1), QTime(10, 15, 0), Qt::UTC);

    ASSERT_TRUE(writeFile(path, "first"));
    ::chmod(QFile::encodeName(path).constData(), 0644);
    using Aside = Fallible<std::optional<QString>>;
    EXPECT_EQ(SmallFile::keepAside(path, time), Aside(path + ".unreadable-20260301T101500Z"));
    ASSERT_TRUE(writeFile(path, "second"));
    // The same second again: the first one kept is not replaced.
    EXPECT_EQ(SmallFile::keepAside(path, time), Aside(path + ".unreadable-20260301T101500Z-2"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(contentOf(path + ".unreadable-20260301T101500Z"), "first");
    EXPECT_EQ(contentOf(path + ".unreadable-20260301T101500Z-2"), "second");
    EXPECT_EQ(modeOf(path + ".unreadable-20260301T101500Z"), 0600u);

    // Nothing to keep, which is no failure: missing, or not a regular file.
    EXPECT_EQ(SmallFile::keepAside(path, time), Aside(std::nullopt));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(SmallFile::keepAside(path, time), Aside(std::nullopt));
}

TEST(SmallFile, KeepingAsideOnAReadOnlyDiskFailsAndSaysWhy)
{
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    const QString path = disk.filePath("settings.json");
    ASSERT_TRUE(writeFile(path, "held"));
    ASSERT_TRUE(disk.makeReadOnly());
    const auto aside = SmallFile::keepAside(path, QDateTime::currentDateTimeUtc());
    ASSERT_FALSE(aside.has_value());
    EXPECT_TRUE(aside.error().contains("Read-only file system")) << aside.error().toStdString();
    EXPECT_EQ(contentOf(path), "held");
    EXPECT_FALSE(SmallFile::writeAtomically(path, "new").has_value());
    EXPECT_EQ(contentOf(path), "held");
}

// What a write cut short by a kill leaves is named as the write names its temporary file; only
// such files, of the names asked for, and only regular files, are removed.
TEST(SmallFile, LeftoversOfWritesCutShortAreRemovedAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        bool removed;
    } files[] = {
        { ".settings.json.Ab12Cd", true },
        { ".settings.json.zzzzzz", true },
        { "settings.json", false },
        { "settings.json.Ab12Cd", false }, // not hidden
        { ".settings.json.Ab12C", false }, // five characters
        { ".settings.json.Ab1-Cd", false },
        { ".settings.json.Ab12Cde", false },
        { ".other.json.Ab12Cd", false }, // not a name asked for
        { ".settings.json.unreadable-20260301T101500Z", false },
    };
    for (const auto& f : files)
        ASSERT_TRUE(writeFile(dir.filePath(f.name), "partial"));
    // A folder and a link of that form stay too.
    ASSERT_TRUE(QDir(dir.path()).mkdir(".settings.json.Folder"));
    ASSERT_TRUE(QFile::link(dir.filePath("settings.json"), dir.filePath(".settings.json.Linked")));

    const qsizetype removed
        = SmallFile::removeLeftovers(dir.path(), [](const QString& name) { return name == u"settings.json"; });
    EXPECT_EQ(removed, 2);
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(f.name)), !f.removed) << f.name;
    EXPECT_TRUE(QFileInfo(dir.filePath(".settings.json.Folder")).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(".settings.json.Linked")).isSymLink());

}
