/*
 * Checks the wording shown on Linux. DesktopNames reads XDG_CURRENT_DESKTOP and gives that
 * desktop's names for the calendar, notification settings and online accounts, with general words
 * for any other desktop. A second test scans every .cpp and .h file under the source folder and
 * fails on any string literal that uses another platform's wording. The first test sets the
 * variable once per row and puts the old value back through a scope guard. The second test reads
 * each file line by line, skips whole-line comments and runs every forbidden pattern over each
 * literal.
 */
#include "platform/DesktopNames.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace vantorel;

// "ubuntu:GNOME" must still map to gnome, so the desktop is found inside a colon-separated list
// rather than by comparing the whole value; an unknown or empty value gives other and the general
// words.
TEST(DesktopNames, EachDesktopHasItsOwnNamesAndOthersTheGeneralWords)
{
    using D = DesktopNames::Desktop;
    const struct {
        const char* variable;
        D desktop;
        const char* calendar;
        const char* notifications;
        const char* accounts;
    } cases[] = {
        { "GNOME", D::gnome, "Calendar", "Settings → Notifications", "Settings → Online Accounts" },
        { "ubuntu:GNOME", D::gnome, "Calendar", "Settings → Notifications", "Settings → Online Accounts" },
        { "KDE", D::kde, "the calendar app", "System Settings → Notifications", "System Settings → Online Accounts" },
        { "XFCE", D::other, "your calendar app", "your desktop’s notification settings",
            "your desktop’s online accounts" },
        { "", D::other, "your calendar app", "your desktop’s notification settings", "your desktop’s online accounts" },
    };
    // The guard puts the saved value back when the test ends, even after a failed expectation. An
    // unset variable comes back as set but empty, because qgetenv returns an empty array for it.
    const QByteArray saved = qgetenv("XDG_CURRENT_DESKTOP");
    auto restore = qScopeGuard([&] { qputenv("XDG_CURRENT_DESKTOP", saved); });
    for (const auto& c : cases) {
        // All five rows share one loop, so each failure is labelled with the variable's value.
        SCOPED_TRACE(c.variable);
        qputenv("XDG_CURRENT_DESKTOP", c.variable);
        // running() is called again after every qputenv; the test relies on it reading the
        // variable at call time.
        const DesktopNames names = DesktopNames::running();
        EXPECT_EQ(names.desktop(), c.desktop);
        EXPECT_EQ(names.calendarApp(), QString::fromUtf8(c.calendar));
        EXPECT_EQ(names.notificationSettings(), QString::fromUtf8(c.notifications));
        EXPECT_EQ(names.onlineAccounts(), QString::fromUtf8(c.accounts));
    }
    // Only the first letter is raised, for use at the start of a sentence.
    EXPECT_EQ(DesktopNames::capitalized(QStringLiteral("your calendar app")), QStringLiteral("Your calendar app"));
}

// No text in the code names the Mac, macOS, Apple's applications or places a Linux user does not
// have. Allowed: the names of the web sign-in providers ("Sign in with Apple …"), identifiers that
// only look similar ("apple:…", "com.apple.…"), and the desktop's own names in their one table.
TEST(LinuxWording, NoTextInTheCodeNamesTheMac)
{
    // Matches one double-quoted literal on one line: any run of characters other than a quote,
    // backslash or newline, or a backslash with the character after it. An escaped quote such as
    // \" therefore does not end the literal.
    const QRegularExpression literal(QStringLiteral(R"("(?:[^"\\\n]|\\.)*")"));
    const struct {
        QRegularExpression pattern;
        // When set, the rule is skipped for any path ending in this name; nullptr makes the rule
        // apply to every file.
        const char* except; // the file where the pattern is the desktop's own name
    } forbidden[] = {
        { QRegularExpression(QStringLiteral(R"(\bmacOS\b)")), nullptr },
        { QRegularExpression(QStringLiteral(R"(\bMac\b)")), nullptr },
        { QRegularExpression(QStringLiteral(R"(\bApple(\s+(Calendar|Reminders|Intelligence|Shortcuts|calendars)|’s|\\u2019s))")), nullptr },
        { QRegularExpression(QStringLiteral(R"(\bSystem Settings\b)")), "platform/DesktopNames.cpp" },
        { QRegularExpression(QStringLiteral(R"(\b(menu bar|Login Items|Internet Accounts|Privacy & Security)\b)")), nullptr },
        { QRegularExpression(QStringLiteral(R"(\b(Reduce Transparency|Increased? Contrast|Low Power Mode)\b)")), nullptr },
        { QRegularExpression(QStringLiteral(R"(\b(require|need)s? separate permissions\b)")), nullptr },
        { QRegularExpression(QStringLiteral(R"(\bCalendars &&? permissions\b)")), nullptr },
        { QRegularExpression(QStringLiteral(R"(^"esc"$)")), nullptr },
    };
    // The files are counted so that a wrong or empty source folder fails at 261 instead of passing
    // with nothing searched.
    int files = 0;
    QStringList found;
    QDirIterator it(QStringLiteral(VANTOREL_SOURCE_DIR), { "*.cpp", "*.h" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        // n + 1 later turns the index from this split into the 1-based line number of the report.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype n = 0; n < lines.size(); ++n) {
            // Trimming first lets indented comment lines be skipped too; a comment after code on
            // the same line is still searched.
            const QString line = lines[n].trimmed();
            if (line.startsWith(u"//")) continue; // comments are not shown
            // Every literal on the line is checked, with its quotes, so a pattern such as ^"esc"$
            // matches only the literal "esc" as a whole.
            for (auto match = literal.globalMatch(line); match.hasNext();) {
                const QString text = match.next().captured();
                for (const auto& rule : forbidden) {
                    // The exception is checked per rule, so an excepted file is still searched
                    // with all the other patterns.
                    if (rule.except && path.endsWith(QLatin1String(rule.except))) continue;
                    if (rule.pattern.match(text).hasMatch())
                        found << QStringLiteral("%1:%2: %3").arg(path).arg(n + 1).arg(text);
                }
            }
        }
    }
    EXPECT_GT(files, 100) << "the source folder was not found";
    // Each hit is listed as path:line: literal, one per line of the failure message.
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}
