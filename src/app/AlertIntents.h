#pragma once

#include "engine/TimePoint.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <expected>
#include <optional>

namespace vantorel {

// Why an automation action failed, with the sentence the user is shown.
enum class IntentFailure { unavailable, invalidMinutes, invalidReminder };

QString intentFailureDescription(IntentFailure failure);

// What the automation actions need of the application model.
class AutomationTarget {
public:
    virtual ~AutomationTarget() = default;
    // Minutes within 1...1440 pause for that long; 0 ends a pause.
    virtual void pauseAlerts(qint64 minutes) = 0;
    // True once the reminder is stored.
    virtual bool addReminder(const QString& title, TimePoint date) = 0;
};

class AppModel;

// The application model as the actions' target.
class ModelIntentTarget : public AutomationTarget {
public:
    explicit ModelIntentTarget(AppModel& model)
        : m_model(model)
    {
    }
    void pauseAlerts(qint64 minutes) override;
    // Once, with no repetition and no notes; true only when the model kept it (it checks the
    // date again, and the moment may have passed since the caller's check).
    bool addReminder(const QString& title, TimePoint date) override;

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
    std::expected<AutomationTarget*, IntentFailure> app() const
    {
        if (!m_owner || !m_target) return std::unexpected(IntentFailure::unavailable);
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

std::expected<void, IntentFailure> pauseAlerts(const AlertIntentRuntime& runtime, qint64 minutes);
std::expected<void, IntentFailure> resumeAlerts(const AlertIntentRuntime& runtime);
// `date` none means it could not be read.
std::expected<void, IntentFailure> createReminder(
    const AlertIntentRuntime& runtime, const QString& title, std::optional<TimePoint> date, TimePoint now);

// An ISO 8601 date and time with a UTC offset ("2026-05-04T09:30:00+02:00", "…Z"); none for
// anything else, a time without an offset included.
std::optional<TimePoint> parseWhen(const QString& text);

} // namespace AlertIntents

} // namespace vantorel
