#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace vantorel {

// One running application per user: the first process listens on a socket only its user can
// reach; a later one hands its arguments over and learns that it should exit.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the socket's name (a per-user name by default).
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultName();

    // True when another instance took the arguments; false when this process is now the one
    // that listens.
    bool forwardToRunning(const QStringList& arguments, int timeoutMs = 2000);
    bool listen();

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace vantorel
