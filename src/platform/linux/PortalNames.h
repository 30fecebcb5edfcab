#pragma once

#include <QString>

namespace vantorel::portal {

// Where the desktop's portals answer, and the interface of the requests they hand back.
inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace vantorel::portal
