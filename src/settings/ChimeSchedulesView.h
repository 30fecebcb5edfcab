#pragma once

#include "engine/ChimeSchedule.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QDialog;
class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class ChimeEditor;
class ChimeNotificationService;
class ChimeStore;
class Clock;
class SystemHandoff;

// The section of the user's chime schedules: a switch, Edit and Delete for each, "Add chime" below
// them. It owns no data: the store validates and keeps every change, and the rows follow it. One
// schedule at a time is edited in a sheet; a deletion is confirmed first.
class ChimeSchedulesView : public QWidget {
    Q_OBJECT
public:
    // "Add chime" takes the current time from `clock`; the editor opens the notification settings
    // through `handoff`.
    ChimeSchedulesView(ChimeStore& store, ChimeNotificationService& notifications, const Clock& clock,
        SystemHandoff& handoff, QWidget* parent = nullptr);
    ~ChimeSchedulesView() override;

    // The one-line description under a schedule's title.
    static QString summary(const ChimeSchedule& schedule);
    // The schedule "Add chime" starts from.
    ChimeSchedule newSchedule() const;

    // Opens the sheet on a copy of `schedule`.
    void edit(const ChimeSchedule& schedule);
    void closeSheet();
    // Asks whether to delete `schedule`.
    void confirmDelete(const ChimeSchedule& schedule);

    const std::optional<ChimeSchedule>& editing() const { return m_editing; }
    const std::optional<ChimeSchedule>& deleting() const { return m_deleting; }
    QDialog* sheet() const { return m_sheet; }
    ChimeEditor* editor() const { return m_editor; }
    QMessageBox* confirmation() const { return m_confirmation; }
    QPushButton* addButton() const { return m_add; }
    // The row of the schedule with this id, or null.
    QWidget* row(const QUuid& id) const;
    int rowCount() const;

private:
    void rebuild();
    void showError();
    QWidget* makeRow(const ChimeSchedule& schedule);
    void switchSchedule(QCheckBox* toggle, const QUuid& id, bool on);

    ChimeStore& m_store;
    ChimeNotificationService& m_notifications;
    const Clock& m_clock;
    SystemHandoff& m_handoff;
    std::optional<ChimeSchedule> m_editing;
    std::optional<ChimeSchedule> m_deleting;
    QVBoxLayout* m_rows;
    QLabel* m_empty;
    QPushButton* m_add;
    QLabel* m_error;
    QDialog* m_sheet = nullptr;
    ChimeEditor* m_editor = nullptr;
    QMessageBox* m_confirmation = nullptr;
};

} // namespace vantorel
