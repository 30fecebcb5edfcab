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
