#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of the sources outside the settings store itself that match `pattern`.
QStringList linesMatching(const QRegularExpression& pattern)
{
    const QString root = QStringLiteral(VANTOREL_SOURCE_DIR);
    QStringList found;
    QDirIterator files(root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = path.mid(root.size() + 1);
        if (relative.startsWith(u"platform/UserDefaults.")) continue;
        const QStringList lines = readAll(path).split(u'\n');
        for (qsizetype n = 0; n < lines.size(); ++n)
            if (!lines[n].trimmed().startsWith(u"//") && pattern.match(lines[n]).hasMatch())
                found.append(QStringLiteral("%1:%2: %3").arg(relative).arg(n + 1).arg(lines[n].trimmed()));
    }
    return found;
}

} // namespace

// A settings key spelled out where it is read or written is a second spelling that can drift
// from the table (a typo reads a missing key, silently): every reader takes it from the table.
TEST(SettingsKeys, AreSpelledOnlyInTheTable)
{
    const QString root = QStringLiteral(VANTOREL_SOURCE_DIR);
    const QString tablePath = root + QStringLiteral("/platform/SettingsKeys.h");
    QStringList keys;
    static const QRegularExpression entry(QStringLiteral(R"re(QLatin1StringView \w+ \{ "([^"]+)" \};)re"));
    const QString table = readAll(tablePath);
    const QString keysPart = table.left(table.indexOf(QStringLiteral("namespace vantorel::UserSettings")));
    for (auto it = entry.globalMatch(keysPart); it.hasNext();)
        keys.append(it.next().captured(1));
    ASSERT_GT(keys.size(), 20) << "the table was not read";

    // A line that uses the settings store, or names a key, with a key in quotes.
    static const QRegularExpression usesSettings(
        QStringLiteral(R"(\b(defaults|m_defaults|standard\(\)|\w*[kK]ey|\w*Setting)\b)"));
    QStringList offenders;
    QDirIterator files(root, { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path == tablePath) continue;
        const QStringList lines = readAll(path).split(u'\n');
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const QString line = lines[n].trimmed();
            if (line.startsWith(u"//") || !usesSettings.match(line).hasMatch()) continue;
            for (const QString& key : std::as_const(keys))
                if (line.contains(u'"' + key + u'"'))
                    offenders.append(QStringLiteral("%1:%2: %3").arg(path.mid(root.size() + 1)).arg(n + 1).arg(key));
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}

// A value read or written by its bare key bypasses the table's type and default: a write of
// another type reads as missing everywhere else, a reader's own fallback drifts from the
// table's. The application reads and writes each setting through its `UserSettings` entry.
TEST(SettingsKeys, ReadsAndWritesGoThroughTheTable)
{
    // A call on the settings store whose first argument is a key: its name, a literal or a text
    // spelled out.
    static const QRegularExpression byKey(QStringLiteral(
        R"re(\b(defaults|m_defaults|store)\s*(\.|->)\s*(set|remove|markUnreadable|contains|object|boolValue|integer|number|string|data|list|dictionary)\(\s*(SettingsKeys::|"|QStringLiteral|QLatin1String|u"|\w*[kK]ey\b))re"));
    // The setters by type take a key only.
    static const QRegularExpression typedSetter(QStringLiteral(
        R"re(\b(defaults|m_defaults|store)\s*(\.|->)\s*set(Bool|Integer|Double|String|Data|List|Dictionary)\()re"));
    const QStringList offenders = linesMatching(byKey) + linesMatching(typedSetter);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(u'\n').toStdString();
}
