/*
 * Tests the autostart login item against folders inside a temporary directory. Registering writes
 * a desktop entry that the test reads back. Status follows that file and its switch-off keys, and
 * unregistering deletes it and may be repeated. The Exec quoting rules are checked through the
 * static execValue alone. A plain file standing where the folder must go makes registration fail
 * with a message.
 */
#include "platform/linux/XdgAutostartLoginItem.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Returns an empty string when the file cannot be opened, so a missing entry reads as empty text
// instead of failing here.
QString read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// A fatal assertion inside this void helper only leaves the helper, not the test. A failed write
// therefore shows up later as a wrong status.
void write(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

TEST(XdgAutostartLoginItemTest, TheEntryIsWrittenReadBackAndRemoved)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/config/autostart");
    // The folder does not exist yet, so status starts as notRegistered and registerItem must
    // create the nested folders itself.
    XdgAutostartLoginItem item(folder, QStringLiteral("/opt/vantorel/bin/vantorel"));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);

    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    const QString entry = read(item.entryPath());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The newlines on both sides make Exec a whole line. Its value is the bare path, unquoted
    // because the path holds no reserved characters.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=/opt/vantorel/bin/vantorel\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));

    // Written again over an existing entry, as a second switch-on does.
    ASSERT_TRUE(item.registerItem());
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);

    ASSERT_TRUE(item.unregisterItem());
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_TRUE(item.unregisterItem()) << "removing an entry that is gone is no failure";
}

TEST(XdgAutostartLoginItemTest, AnEntrySwitchedOffByTheDesktopDoesNotCount)
{
    QTemporaryDir dir;
    // The temporary directory already exists, so every case overwrites the same entry file.
    XdgAutostartLoginItem item(dir.path(), QStringLiteral("/usr/bin/vantorel"));
    struct Case {
        const char* lines;
        LoginItem::Status status;
    };
    // Matching is loose: spaces around the equals sign and an upper-case TRUE still switch the
    // entry off. An entry with neither key counts as enabled.
    const Case cases[] = {
        { "Hidden=true\n", LoginItem::Status::notRegistered },
        { "Hidden = TRUE\n", LoginItem::Status::notRegistered },
        { "X-GNOME-Autostart-enabled=false\n", LoginItem::Status::notRegistered },
        { "Hidden=false\nX-GNOME-Autostart-enabled=true\n", LoginItem::Status::enabled },
        { "", LoginItem::Status::enabled },
    };
    for (const Case& c : cases) {
        // Each case ends with an action group holding Hidden=true. Because the empty case must
        // still read enabled, only keys in the Desktop Entry group may count.
        write(item.entryPath(),
            QStringLiteral("[Desktop Entry]\nType=Application\nExec=/usr/bin/vantorel\n") + QString::fromLatin1(c.lines)
                + QStringLiteral("[Desktop Action other]\nHidden=true\n"));
        EXPECT_EQ(item.status(), c.status) << c.lines;
    }
}

TEST(XdgAutostartLoginItemTest, ExecQuotesAndEscapesByTheDesktopEntryRules)
{
    struct Case {
        const char* program;
        const char* exec;
    };
    // The expected values are C literals, so each doubled backslash is one character. A dollar
    // inside quotes gets a backslash, which is escaped again at the string level, giving two
    // backslashes before it. A literal backslash becomes four. A percent is doubled and needs no
    // quotes, and a space only forces quotes.
    const Case cases[] = {
        { "/usr/bin/vantorel", "/usr/bin/vantorel" },
        { "/home/a b/vantorel", "\"/home/a b/vantorel\"" },
        { "/opt/$x/v", "\"/opt/\\\\$x/v\"" },
        { "/opt/q\"uote/v", "\"/opt/q\\\\\"uote/v\"" },
        { "/opt/back\\slash/v", "\"/opt/back\\\\\\\\slash/v\"" },
        { "/opt/100%/v", "/opt/100%%/v" },
        { "/opt/tick`/v", "\"/opt/tick\\\\`/v\"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdgAutostartLoginItem::execValue(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
}

TEST(XdgAutostartLoginItemTest, AFolderThatCannotBeMadeIsReported)
{
    QTemporaryDir dir;
    // A regular file sits where a folder must be created, so the autostart folder beneath it
    // cannot be made.
    const QString blocker = dir.path() + QStringLiteral("/file");
    write(blocker, QStringLiteral("x"));
    XdgAutostartLoginItem item(blocker + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/vantorel"));
    const auto result = item.registerItem();
    ASSERT_FALSE(result);
    // The failure carries a non-empty message, and no entry is left behind.
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
}

} // namespace
} // namespace vantorel
