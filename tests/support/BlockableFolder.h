#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace vantorel::test {

// A folder (for the settings file) that a test can put out of reach and back: while blocked, a
// plain file stands where the folder was, so every write into it fails ("Not a directory"), also
// for root, as on a disk that refuses them.
class BlockableFolder {
public:
    explicit BlockableFolder(QString path)
        : m_path(std::move(path))
    {
        QDir().mkpath(m_path);
    }

    QString filePath(const QString& name) const { return m_path + u'/' + name; }

    bool block()
    {
        QDir(m_path).removeRecursively();
        QFile blocker(m_path);
        return blocker.open(QIODevice::WriteOnly);
    }
    bool unblock() { return QFile::remove(m_path) && QDir().mkpath(m_path); }

private:
    QString m_path;
};

} // namespace vantorel::test
