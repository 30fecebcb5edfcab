#pragma once

#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;

namespace vantorel {

class CalendarTimingControl;

// One calendar or task list in a list of switches: its title over a caption and, while its items
// or some of its files cannot be read, why; the calendar's own alert-times control where it has one, and its switch,
// whose visible label is left out.
class CalendarSwitchRow : public QWidget {
    Q_OBJECT
public:
    // `timing` may be null; the row takes it over.
    CalendarSwitchRow(const QString& id, const QString& title, const QString& caption, CalendarTimingControl* timing,
        const QString& switchLabel, const std::optional<QString>& unreadableReason = std::nullopt,
        QWidget* parent = nullptr);

    QCheckBox* toggle() const { return m_toggle; }
    CalendarTimingControl* timing() const { return m_timing; }
    QLabel* caption() const { return m_caption; }
    // Null while the calendar and every file of it can be read.
    QLabel* unreadable() const { return m_unreadable; }

private:
    QLabel* m_caption;
    QLabel* m_unreadable = nullptr;
    CalendarTimingControl* m_timing;
    QCheckBox* m_toggle;
};

} // namespace vantorel
