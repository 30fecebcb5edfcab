#pragma once

#include "platform/DesktopNames.h"

#include <QString>
#include <QStringList>

// The first-run flow's texts that name a place on the user's computer, in one table, so that
// none of them names a place a Linux desktop does not have.
namespace vantorel::OnboardingTexts {

// The welcome page's first promise, for the account's provider labels (Google before Outlook).
QString meetingPromise(const QStringList& providerLabels);
QString remindersPromise();
QString connectionsPrivacy();
// Where the bell lives: the top bar on GNOME, the system tray elsewhere.
QString trayTitle(const DesktopNames& desktop);
QString trayDetail(const DesktopNames& desktop);
QString soundFailed();
// The appearance choice that follows the desktop.
QString matchSystem();

} // namespace vantorel::OnboardingTexts
