#pragma once

#include "app/ChangeError.h"
#include "engine/TimePoint.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <expected>
#include <optional>

namespace vantorel {

// Why an automation action failed, with the sentence the user is shown.
enum class IntentFailure { unavailable, invalidMinutes, invalidReminder, notSaved };

QString intentFailureDescription(IntentFailure failure);
// The sentence for a change the user asked for that could not be saved, with the system's reason;
// none for a change that was saved or refused.
std::optional<QString> notSavedSentence(const std::expected<void, ChangeError>& change);

// A failed action: why, and for `notSaved` the system's reason ("… No space left on device").
struct IntentError {
    IntentFailure failure = IntentFailure::unavailable;
    QString reason;
    bool operator==(IntentFailure other) const { return failure == other; }
    // The sentence the user is shown, with the reason where there is one.
    QString sentence() const;
};

// What the automation actions need of the application model.
class AutomationTarget {
public:
    virtual ~AutomationTarget() = default;
    // Minutes within 1...1440 pause for that long; 0 ends a pause. The pause's end (none when
    // alerts are on), or why not when it could not be saved.
    virtual std::expected<std::optional<TimePoint>, ChangeError> pauseAlerts(qint64 minutes) = 0;
    // Succeeds once the reminder is stored.
    virtual std::expected<void, ChangeError> addReminder(const QString& title, TimePoint date) = 0;
};

class AppModel;

// The application model as the actions' target.
class ModelIntentTarget : public AutomationTarget {
public:
    explicit ModelIntentTarget(AppModel& model)
        : m_model(model)
    {
    }
    std::expected<std::optional<TimePoint>, ChangeError> pauseAlerts(qint64 minutes) override;
    // Once, with no repetition and no notes; refused when the model refuses it (it checks the
    // date again, and the moment may have passed since the caller's check).
    std::expected<void, ChangeError> addReminder(const QString& title, TimePoint date) override;

private:
    AppModel& m_model;
};

// The model as the actions reach it: a weak reference, empty until start-up fills it in and again
// once the model is gone.
class AlertIntentRuntime {
public:
    // `owner` is the object whose life bounds `target`'s.
    void set(QObject* owner, AutomationTarget* target)
    {
        m_owner = owner;
        m_target = target;
    }
    std::expected<AutomationTarget*, IntentError> app() const
    {
        if (!m_owner || !m_target) return std::unexpected(IntentError { IntentFailure::unavailable, {} });
        return m_target;
    }

private:
    QPointer<QObject> m_owner;
    AutomationTarget* m_target = nullptr;
};

// The three actions. Input is checked before the model is looked up.
namespace AlertIntents {

inline constexpr qint64 defaultPauseMinutes = 60;
inline constexpr qint64 maximumPauseMinutes = 1440;
inline constexpr qsizetype maximumTitleCharacters = 200;
// UTF-16 units of a title, spaces included, beyond which it cannot be valid.
inline constexpr qsizetype maximumTitleBytes = 64 * 1024;

// The pause's end.
std::expected<TimePoint, IntentError> pauseAlerts(const AlertIntentRuntime& runtime, qint64 minutes);
std::expected<void, IntentError> resumeAlerts(const AlertIntentRuntime& runtime);
// `date` none means it could not be read.
std::expected<void, IntentError> createReminder(
    const AlertIntentRuntime& runtime, const QString& title, std::optional<TimePoint> date, TimePoint now);

// An ISO 8601 date and time with a UTC offset ("2026-05-04T09:30:00+02:00", "…Z"); none for
// anything else, a time without an offset included.
std::optional<TimePoint> parseWhen(const QString& text);

} // namespace AlertIntents

} // namespace vantorel
