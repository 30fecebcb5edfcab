#pragma once

#include "platform/Fallible.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace vantorel {

// An application installed on the desktop, as its desktop entry describes it, and the desktop's
// choice of application for a kind of address or file: the user's choice in mimeapps.list, else
// the system's, else an installed application that declares the type. An entry whose program is
// not installed is no choice at all.
class DesktopApplication {
public:
    // The application the desktop opens addresses of `scheme` ("https", "mailto") with.
    static std::optional<DesktopApplication> forScheme(const QString& scheme);
    // The application for files of `contentType` that declares that very type: an application
    // for a parent type (a text editor for text/calendar, through text/plain) is none.
    static std::optional<DesktopApplication> forContentType(const QString& contentType);

    QString id; // the desktop entry's name, "org.example.Browser.desktop"
    QString name; // as the desktop shows it
    QString exec; // the Exec value, unescaped; empty for an entry that is only started over D-Bus

    // Starts the application with `addresses` the way the desktop does (over D-Bus where its
    // entry asks for it); the error says why it could not be started.
    Fallible<> launch(const QList<QUrl>& addresses) const;
};

} // namespace vantorel
