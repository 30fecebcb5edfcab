#pragma once

#include "platform/FileChooser.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace vantorel {

// The desktop portal's file chooser: asks the desktop to show its own open or save dialog, and
// hands back the local path of the file the user chose. Nothing is handed back when the user
// cancels, the portal fails, or the chooser is destroyed first (which also closes the dialog).
class PortalFileChooser : public QObject {
    Q_OBJECT
public:
    explicit PortalFileChooser(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalFileChooser() override;

    // Whether the bus has a portal with a file chooser.
    static bool offered(const QDBusConnection& bus);
    // The portal's name for the top-level window of `widget`, where the windowing system has one.
    static QString windowIdentifier(const class QWidget* widget);

    // Shows the dialog over the window the portal names `parentWindow` ("x11:1a00004"; empty when
    // unknown); one request at a time.
    void choose(const FileChooser::Request& request, const QString& parentWindow,
        std::function<void(const QString& path)> chosen);

signals:
    // The request has ended, whatever its outcome.
    void finished();

private slots:
    void response(uint code, const QVariantMap& results);

private:
    QString expectedRequestPath(const QString& token) const;
    void listen(const QString& path);

    QDBusConnection m_bus;
    QString m_requestPath;
    std::function<void(const QString&)> m_chosen;
};

} // namespace vantorel
