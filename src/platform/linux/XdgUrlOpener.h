#pragma once

#include "platform/UrlOpener.h"
#include "platform/linux/DesktopApplication.h"

#include <QDBusConnection>
#include <QUrl>
#include <chrono>

namespace vantorel {

// Opens addresses the way the desktop does. Where the desktop portal runs, it opens the address
// and answers whether an application was started. Elsewhere the desktop's application for the
// address's scheme (its mimeapps.list choice, else an application that declares the scheme) is
// started directly, so an address nothing takes is said at once instead of after an opener
// program has searched. A started program is watched for a moment: one that quits with an error
// at once has not opened the address; one that goes on running, or hands the address to its
// running instance and quits cleanly, has.
class XdgUrlOpener final : public UrlOpener {
public:
    struct Options {
        // Where the portal is looked for.
        QDBusConnection bus = QDBusConnection::sessionBus();
        // How long a started program is watched for an error.
        std::chrono::milliseconds settle = std::chrono::milliseconds(1500);
        // How long the portal's answer is waited for: it may be asking the user for an application.
        std::chrono::milliseconds portalPatience = std::chrono::seconds(60);
    };

    XdgUrlOpener();
    explicit XdgUrlOpener(Options options);

    QCoro::Task<Fallible<>> open(Url url) override;

    // Starts `application` with `address` and watches it for `settle`.
    static QCoro::Task<Fallible<>> launch(
        DesktopApplication application, QUrl address, std::chrono::milliseconds settle);

private:
    Options m_options;
};

} // namespace vantorel
