/*
 * Checks the input of the automation actions, reaches the application model through the runtime's
 * weak reference and turns the model's ChangeError into an IntentError the user can read. Each
 * action validates first and only then calls runtime.app(), so bad input is reported even when no
 * model is there. outcome keeps the system's reason only for a change that could not be saved.
 */
#include "app/AlertIntents.h"

#include "app/AppModel.h"
#include "engine/Text.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vantorel {

QString intentFailureDescription(IntentFailure failure)
{
    switch (failure) {
    case IntentFailure::unavailable: return QStringLiteral("Open Vantorel and try the shortcut again.");
    case IntentFailure::invalidMinutes: return QStringLiteral("Choose a pause between 1 minute and 24 hours.");
    case IntentFailure::invalidReminder: return QStringLiteral("Enter a reminder title and a future date.");
    case IntentFailure::notSaved: return QStringLiteral("Vantorel couldn\u2019t save this change.");
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<QString> notSavedSentence(const std::expected<void, ChangeError>& change)
{
    if (change || change.error().kind != ChangeError::Kind::notSaved) return std::nullopt;
    return IntentError { IntentFailure::notSaved, change.error().reason }.sentence();
}

QString IntentError::sentence() const
{
    const QString description = intentFailureDescription(failure);
    if (reason.isEmpty()) return description;
    // Every description ends with a full stop, dropped before the reason: "Vantorel couldn’t save
    // this change: No space left on device."
    return description.chopped(1) + QStringLiteral(": ") + reason + u'.';
}

std::expected<std::optional<TimePoint>, ChangeError> ModelIntentTarget::pauseAlerts(qint64 minutes)
{
    if (auto change = m_model.pause(minutes); !change) return std::unexpected(change.error());
    // The end is read from the model only once the pause was stored.
    return m_model.pausedUntil();
}

std::expected<void, ChangeError> ModelIntentTarget::addReminder(const QString& title, TimePoint date)
{
    return m_model.addReminder(title, date, 0, QString());
}

namespace AlertIntents {

namespace {

// The model's answer as the action's: a refusal is `refused`.
template <class T>
std::expected<void, IntentError> outcome(const std::expected<T, ChangeError>& change, IntentFailure refused)
{
    if (change) return {};
    if (change.error().kind == ChangeError::Kind::notSaved)
        return std::unexpected(IntentError { IntentFailure::notSaved, change.error().reason });
    // A refusal carries no reason: the model's reason is passed on only for a save failure.
    return std::unexpected(IntentError { refused, {} });
}

} // namespace

std::expected<TimePoint, IntentError> pauseAlerts(const AlertIntentRuntime& runtime, qint64 minutes)
{
    // 0 is not accepted here; ending a pause goes through resumeAlerts, which passes 0 itself.
    if (minutes < 1 || minutes > maximumPauseMinutes) return std::unexpected(IntentError { IntentFailure::invalidMinutes, {} });
    const auto app = runtime.app();
    if (!app) return std::unexpected(app.error());
    const auto paused = (*app)->pauseAlerts(minutes);
    if (const auto failed = outcome(paused, IntentFailure::invalidMinutes); !failed) return std::unexpected(failed.error());
    // A successful pause with no end reported becomes TimePoint 0.
    return paused->value_or(0);
}

std::expected<void, IntentError> resumeAlerts(const AlertIntentRuntime& runtime)
{
    const auto app = runtime.app();
    if (!app) return std::unexpected(app.error());
    return outcome((*app)->pauseAlerts(0), IntentFailure::invalidMinutes);
}

std::expected<void, IntentError> createReminder(
    const AlertIntentRuntime& runtime, const QString& title, std::optional<TimePoint> date, TimePoint now)
{
    // Far more than 200 characters can hold; not worth walking through.
    if (title.size() > maximumTitleBytes) return std::unexpected(IntentError { IntentFailure::invalidReminder, {} });
    const QString trimmed = Text::trimmed(title);
    // The date must be strictly later than `now`; a reminder exactly at `now` is refused.
    const bool valid = !trimmed.isEmpty() && Text::characterCount(trimmed) <= maximumTitleCharacters && date
        && *date > now;
    if (!valid) return std::unexpected(IntentError { IntentFailure::invalidReminder, {} });
    const auto app = runtime.app();
    if (!app) return std::unexpected(app.error());
    // The model checks once more; the moment may have passed in between.
    return outcome((*app)->addReminder(trimmed, *date), IntentFailure::invalidReminder);
}

std::optional<TimePoint> parseWhen(const QString& text)
{
    // Date, "T", time with optional seconds and fraction, then "Z" or ±hh:mm.
    static const QRegularExpression form(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}:\d{2})$)"));
    // Longer text is rejected before the pattern runs; the longest form the pattern allows is 35
    // characters.
    if (text.size() > 64 || !form.match(text).hasMatch()) return std::nullopt;
    // The pattern requires the offset, so a time without one never reaches parsing; the parse
    // still rejects impossible values such as month 13.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return TimePoints::fromDateTime(parsed);
}

} // namespace AlertIntents

} // namespace vantorel
