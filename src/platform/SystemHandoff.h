#pragma once

#include "platform/Fallible.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <expected>
#include <optional>

namespace vantorel {

// Hands work to the desktop: settings pages, the calendar application, the clipboard. Callers say
// what they mean; only the implementation knows the desktop's programs and pages.
class SystemHandoff {
public:
    // The desktop's settings the user is sent to.
    enum class Settings { notifications, onlineAccounts, calendarPrivacy, remindersPrivacy };
    // The applications calendar work is handed to.
    enum class Application { calendar, tasks };

    virtual ~SystemHandoff() = default;

    // Opens the desktop's settings for the place; the error text says why nothing opened them.
    virtual Fallible<> openSettings(Settings place) = 0;
    // Whether settings for online accounts are installed, so that they can be opened.
    virtual bool offersOnlineAccounts() = 0;
    // The desktop application that does the work here; none when there is none.
    virtual std::optional<QString> applicationFor(Application application) = 0;
    // Whether the application can be handed addresses like `address` (a file, a webcal address).
    virtual bool opens(const QString& application, const QUrl& address) = 0;
    // Starts or raises the application; the error text says why it could not be started.
    virtual Fallible<> openApplication(const QString& application) = 0;
    // Opens the addresses with the application; the error text says why it could not.
    virtual QCoro::Task<Fallible<>> open(const QList<QUrl>& urls, const QString& application) = 0;
    // Replaces the clipboard's content with plain text.
    virtual void setClipboardText(const QString& text) = 0;
};

} // namespace vantorel
