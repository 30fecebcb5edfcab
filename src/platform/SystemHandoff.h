#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <expected>
#include <optional>

namespace vantorel {

// Hands work to the desktop: settings panes, the calendar application, the clipboard.
class SystemHandoff {
public:
    virtual ~SystemHandoff() = default;

    // Opens an address (a settings pane or a web page). False when nothing opened it.
    virtual bool openURL(const QString& address) = 0;
    // Whether settings for online accounts are installed, so that the pane can be opened.
    virtual bool offersOnlineAccounts() = 0;
    // The application that stands for the given application identifier here; none when there is
    // none.
    virtual std::optional<QString> applicationFor(const QString& identifier) = 0;
    // Starts or raises the application. False when it could not be started.
    virtual bool openApplication(const QString& application) = 0;
    // Opens the addresses with the application; the error text says why it could not.
    virtual QCoro::Task<std::expected<void, QString>> open(
        const QList<QUrl>& urls, const QString& application)
        = 0;
    // Replaces the clipboard's content with plain text.
    virtual void setClipboardText(const QString& text) = 0;
};

} // namespace vantorel
