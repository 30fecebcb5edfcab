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
// program has searched. A started program is watched: one that quits with an error within its
// probation has not opened the address; one that hands the address to its running instance and
// quits cleanly, or is still running when the probation ends, has. Once it has run for `settle`
// the caller hears that it started.
class XdgUrlOpener final : public UrlOpener {
public:
    struct Options {
        // Where the portal is looked for.
        QDBusConnection bus = QDBusConnection::sessionBus();
        // How long a started program runs before the caller hears that it started.
        std::chrono::milliseconds settle = std::chrono::milliseconds(1500);
        // How long a started program is watched for an error: an application that fails later
        // than this had opened the address.
        std::chrono::milliseconds probation = std::chrono::seconds(15);
        // How long the portal's answer is waited for: it may be asking the user for an application.
        std::chrono::milliseconds portalPatience = std::chrono::seconds(60);
    };

    XdgUrlOpener();
    explicit XdgUrlOpener(Options options);

    QCoro::Task<Fallible<>> open(Url url, Started started = {}) override;

private:
    // Starts `application` with `address` and watches it as the options say.
    QCoro::Task<Fallible<>> launch(DesktopApplication application, QUrl address, Started started);

    Options m_options;
};

} // namespace vantorel
