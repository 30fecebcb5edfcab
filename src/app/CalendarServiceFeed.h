#pragma once

#include "app/CalendarFeed.h"

namespace vantorel {

class CalendarService;

// The calendar service as the application model sees it.
class CalendarServiceFeed final : public CalendarFeed {
    Q_OBJECT
public:
    // `service` must outlive the feed.
    explicit CalendarServiceFeed(CalendarService& service, QObject* parent = nullptr);

    const QList<AlertOccurrence>& occurrences() const override;
    const QList<qsizetype>& formerIndexes() const override;
    const AlertOccurrence* formerList() const override;
    bool hasRefreshed() const override;
    bool hasAccess(bool reminders) const override;
    QCoro::Task<> refresh() override;
    QCoro::Task<bool> completeReminder(AlertOccurrence occurrence) override;

private:
    CalendarService& m_service;
};

} // namespace vantorel
