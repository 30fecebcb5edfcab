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

    // Per-event edits, shared by every delivery copy of the event. Each assigns the rules once.
    // A link the occurrence does not carry changes nothing; none clears the preferred link.
    UserDefaults::Saved selectMeetingLink(const AlertOccurrence& occurrence, const std::optional<Url>& url);
    // None means automatic.
    UserDefaults::Saved setPriority(const AlertOccurrence& occurrence, std::optional<AlertPriority> priority);
    // None for `times` means the rules' lead times apply again.
    UserDefaults::Saved update(const AlertOccurrence& occurrence, bool hidden, const std::optional<QList<qint64>>& times);

    static inline const QString rulesKey = SettingsKeys::alertRules;
    static inline const QString legacyLeadMinutesKey = SettingsKeys::legacyLeadMinutes;

signals:
    void valueChanged();

private:
    template <class Edit> UserDefaults::Saved editOverride(const AlertOccurrence& occurrence, Edit edit);

    UserDefaults* m_defaults;
    AlertRules m_value;
};

} // namespace vantorel
