#pragma once

#include "engine/AlertOccurrence.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace vantorel {

// What the application model needs of the cloud account: who is signed in, the cloud events,
// whether they were fetched for that user, a refresh and the stop at termination.
class AccountFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QString> userID() const = 0;
    // False while the stored sign-in is still being restored (a locked keyring): an absent user
    // then does not yet mean signed out.
    virtual bool identityKnown() const = 0;
    virtual const QList<AlertOccurrence>& events() const = 0;
    virtual bool hasRefreshedCalendars() const = 0;
    virtual QCoro::Task<> refresh() = 0;
    virtual void shutdown() = 0;

signals:
    void userIDChanged();
    void eventsChanged();
    void identityKnownChanged();
    // The account's alert preferences were written to the settings.
    void alertPreferencesApplied();
};

} // namespace vantorel
