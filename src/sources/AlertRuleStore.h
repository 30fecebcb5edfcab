#pragma once

#include "engine/AlertRules.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QObject>
#include <optional>

namespace vantorel {

// Holds the one current set of alert rules, saves it on every assignment and tells observers.
// An assignment that cannot be saved is taken back: the rules stay as stored, and the caller
// learns why. Stored rules that cannot be read are logged and kept aside by the first save.
class AlertRuleStore : public QObject {
    Q_OBJECT
public:
    // Loads what `defaults` holds now; loading writes nothing.
    explicit AlertRuleStore(UserDefaults* defaults, QObject* parent = nullptr);

    const AlertRules& value() const { return m_value; }
    // Saves, even when the rules are unchanged, and publishes; observers are told also when the
    // save failed and the rules stayed as they were.
    UserDefaults::Saved setValue(const AlertRules& rules);

    // The event's own choices, shared by every delivery copy of the event; none when it has none.
    std::optional<EventAlertOverride> eventOverride(const AlertOccurrence& occurrence) const;
    // Makes `chosen` the event's own choices, its lead times cleaned. A preferred link the
    // occurrence does not carry keeps the stored one. Choices all at their defaults remove the
    // event's entry. The rules are saved and published only when the entry changes.
    UserDefaults::Saved setEventOverride(const AlertOccurrence& occurrence, EventAlertOverride chosen);
    // Dismisses or restores the event's alerts with lead times of its own (none: the rules'
    // apply again), keeping its other choices.
    UserDefaults::Saved update(const AlertOccurrence& occurrence, bool hidden, const std::optional<QList<qint64>>& times);

signals:
    void valueChanged();

private:
    UserDefaults* m_defaults;
    AlertRules m_value;
};

} // namespace vantorel
