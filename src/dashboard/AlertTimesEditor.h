#pragma once

#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class AlertRuleStore;

// Edits one list of alert times (minutes before an item's start): a row per time with a remove
// button, and a field with "Add alert" below. The list belongs to the caller: `setTimes` shows a
// list without reporting anything, and each change the user makes is reported once through
// `timesChanged` with the whole new list, which is always clean (0 to 1440, no repeats, ascending).
class AlertTimesEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 latestMinutes = 1440;
    static constexpr qsizetype maximumTimes = 5;

    // `minutes` is what the "Minutes before" field starts with.
    explicit AlertTimesEditor(
        const QList<qint64>& times = { 0 }, qint64 minutes = 5, QWidget* parent = nullptr);
    // Bound to the rules' global lead times: follows the store and writes each change into it.
    static AlertTimesEditor* forLeadMinutes(AlertRuleStore* rules, QWidget* parent = nullptr);

    // The list as last given or changed, as stored (not cleaned).
    const QList<qint64>& times() const { return m_times; }
    void setTimes(const QList<qint64>& times);

    // The whole number the field holds in the user's locale; none when its text is not one.
    std::optional<qint64> minutes() const;
    bool canAdd() const;
    // Adds the field's number, when allowed.
    void add();
    // Removes `value` from the cleaned list, unless it is the last time shown.
    void remove(qint64 value);

    QPushButton* addButton() const { return m_add; }

    // "At start time" or "N minutes before".
    static QString label(qint64 minutes);

signals:
    // Only the user's own changes; never for `setTimes`.
    void timesChanged(const QList<qint64>& times);

private:
    void rebuild();
    void updateAdd();
    void change(const QList<qint64>& times);

    QList<qint64> m_times;
    QVBoxLayout* m_rows;
    QLineEdit* m_field;
    QPushButton* m_add;
};

} // namespace vantorel
