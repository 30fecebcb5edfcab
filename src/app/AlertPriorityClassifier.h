#pragma once

#include "app/PriorityGrader.h"
#include "engine/AlertOccurrence.h"
#include "engine/AlertPriority.h"
#include "engine/TimePoint.h"
#include "platform/Clock.h"
#include "platform/LanguageModel.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <array>
#include <memory>
#include <optional>

namespace vantorel {

class UserDefaults;

// Grades the titles of the items due within a day with the on-device language model, in the
// background, and merges each grade with the keyword rules. Alerts never wait for it: titles
// the model has not graded take the rule grade.
class AlertPriorityClassifier : public QObject, public PriorityGrader {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
public:
    // The model and the clock must outlive the classifier. The clock's monotonic time measures
    // the back-off after a failed request.
    AlertPriorityClassifier(
        LanguageModel& model, const Clock& clock, const UserDefaults& defaults, QObject* parent = nullptr);
    ~AlertPriorityClassifier() override;

    const QString& status() const { return m_status; }
    // The setting "onDevicePriorityEnabled", read afresh: missing or not a Boolean counts as on.
    bool enabled() const;
    // Whether this system has a model at all (one still getting ready counts); without one the
    // setting cannot be used, whatever it holds.
    bool modelExists() const;
    // Why the model cannot grade, as the status says it (the system offers none, or it is not
    // ready); none while it can.
    std::optional<QString> unavailability() const;

    // A copy whose priority is the cached grade of its title, or else the rule grade.
    AlertOccurrence applying(const AlertOccurrence& occurrence) const override;
    std::function<AlertOccurrence(const AlertOccurrence&)> snapshot() const override;
    // Chooses the candidates among `occurrences`, prunes the cache and starts a pass when the
    // model is usable and idle. Returns at once.
    void prepare(const QList<const AlertOccurrence*>& occurrences, TimePoint now) override;
    void prepare(const QList<AlertOccurrence>& occurrences, TimePoint now);
    // Abandons the running pass; its late answers are dropped.
    void cancel() override;
    quint64 revision() const override;

    // "true" or "false" for the meeting flag, a colon, then the title's first 512 characters.
    static QString key(const AlertOccurrence& occurrence);
    static AlertPriority merged(AlertPriority rule, AlertPriority model);

signals:
    void statusChanged();

private:
    struct PassHandle {
        bool cancelled = false;
    };

    static QCoro::Task<> classify(QPointer<AlertPriorityClassifier> self, QUuid generation,
        QList<AlertOccurrence> batch, std::shared_ptr<PassHandle> handle);
    void setStatus(const QString& text);

    LanguageModel& m_model;
    const Clock& m_clock;
    const UserDefaults& m_defaults;
    QString m_status;
    QHash<QString, AlertPriority> m_cache;
    QSet<QString> m_activeKeys;
    std::shared_ptr<PassHandle> m_worker;
    QUuid m_generation;
    std::optional<double> m_retryAfter;
    quint64 m_cacheRevision = 0; // counts the changes of m_cache
    // The keyword rules' grades by title, one per kind (meeting or not, break or not): a refresh
    // asks again for every item's grade.
    mutable QHash<QString, std::array<std::optional<AlertPriority>, 4>> m_ruleGrades;
    // The candidates chosen from `list` (held, so that no other list takes its place) at `from`;
    // they stand until just before `until`.
    struct Chosen {
        QList<const AlertOccurrence*> list;
        TimePoint from = 0;
        TimePoint until = 0;
        QList<AlertOccurrence> candidates;
        QStringList keys; // of the candidates, in their order
    };
    std::optional<Chosen> m_chosen;
};

} // namespace vantorel
