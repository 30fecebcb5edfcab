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
    }
    return {};
}

void ModelIntentTarget::pauseAlerts(qint64 minutes)
{
    m_model.pause(minutes);
}

bool ModelIntentTarget::addReminder(const QString& title, TimePoint date)
{
    const qsizetype before = m_model.reminders().size();
    m_model.addReminder(title, date, 0, QString());
    const auto& reminders = m_model.reminders();
    return reminders.size() > before && reminders.last().title == title && reminders.last().date == date;
}

namespace AlertIntents {

std::expected<void, IntentFailure> pauseAlerts(const AlertIntentRuntime& runtime, qint64 minutes)
{
    if (minutes < 1 || minutes > maximumPauseMinutes) return std::unexpected(IntentFailure::invalidMinutes);
    const auto app = runtime.app();
    if (!app) return std::unexpected(app.error());
    (*app)->pauseAlerts(minutes);
    return {};
}

std::expected<void, IntentFailure> resumeAlerts(const AlertIntentRuntime& runtime)
{
    const auto app = runtime.app();
    if (!app) return std::unexpected(app.error());
    (*app)->pauseAlerts(0);
    return {};
}

std::expected<void, IntentFailure> createReminder(
    const AlertIntentRuntime& runtime, const QString& title, std::optional<TimePoint> date, TimePoint now)
{
    // Far more than 200 characters can hold; not worth walking through.
    if (title.size() > maximumTitleBytes) return std::unexpected(IntentFailure::invalidReminder);
    const QString trimmed = Text::trimmed(title);
    const bool valid = !trimmed.isEmpty() && Text::characterCount(trimmed) <= maximumTitleCharacters && date
        && *date > now;
    if (!valid) return std::unexpected(IntentFailure::invalidReminder);
    const auto app = runtime.app();
    if (!app) return std::unexpected(app.error());
    // The model checks once more; the moment may have passed in between.
    if (!(*app)->addReminder(trimmed, *date)) return std::unexpected(IntentFailure::invalidReminder);
    return {};
}

std::optional<TimePoint> parseWhen(const QString& text)
{
    // Date, "T", time with optional seconds and fraction, then "Z" or ±hh:mm.
    static const QRegularExpression form(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}:\d{2})$)"));
    if (text.size() > 64 || !form.match(text).hasMatch()) return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return TimePoints::fromDateTime(parsed);
}

} // namespace AlertIntents

} // namespace vantorel
