#pragma once

#include "engine/ChimeSchedule.h"

#include <QList>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vantorel {

class ChimeNotificationService;
class ChimeStore;
class NativeEditor;
class NativeSection;
class SystemHandoff;
class WorkHoursEditor;

// The sheet that edits a copy of one chime schedule. Nothing reaches the store until "Save";
// a refused save keeps the sheet open with the store's sentence.
class ChimeEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 620;
    static constexpr int height = 660;
    static constexpr qsizetype maximumTitleCharacters = 200;

    // `handoff` opens the notification settings.
    ChimeEditor(ChimeStore& store, ChimeNotificationService& notifications, const ChimeSchedule& schedule,
        SystemHandoff& handoff, QWidget* parent = nullptr);
    ~ChimeEditor() override;

    const ChimeSchedule& schedule() const { return m_schedule; }
    // Whether the copy may be saved: a title, minutes in hourly mode, valid hours when they apply.
    bool canSave() const;

    NativeEditor* editor() const { return m_editor; }
    QLineEdit* titleField() const { return m_title; }
    QCheckBox* enabledSwitch() const { return m_enabled; }
    // The toggle of one minute past the hour (0 ... 59).
    QWidget* minuteGrid() const { return m_minuteGrid; }
    QPushButton* openSettingsButton() const { return m_openSettings; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }    // The notification service's status and error as shown, and the store's refusal.
    QString permissionStatus() const;
    QString permissionError() const;
    QString storeError() const;

signals:
    // The sheet is to close: cancelled, or saved.
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildReminder();
    void buildWhen();
    void buildHours();
    void buildBreak();
    void update();
    void trySave();

    ChimeStore& m_store;
    ChimeNotificationService& m_notifications;
    ChimeSchedule m_schedule;
    SystemHandoff& m_handoff;
    bool m_opened = false;

    NativeEditor* m_editor;
    QLineEdit* m_title = nullptr;
    QCheckBox* m_enabled = nullptr;
    QComboBox* m_presentation = nullptr;
    QWidget* m_notificationPart = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_permissionRow = nullptr;
    QPushButton* m_allow = nullptr;
    QPushButton* m_openSettings = nullptr;
    QPushButton* m_checkAgain = nullptr;
    QLabel* m_notificationError = nullptr;
    QComboBox* m_mode = nullptr;
    QWidget* m_intervalPart = nullptr;
    QSpinBox* m_interval = nullptr;
    QDateTimeEdit* m_anchor = nullptr;
    QWidget* m_hourlyPart = nullptr;
    QWidget* m_minuteGrid = nullptr;
    QList<QPushButton*> m_minutes;
    QCheckBox* m_hoursEnabled = nullptr;
    WorkHoursEditor* m_hours = nullptr;
    QLabel* m_breakCaption = nullptr;
    NativeSection* m_breakSection = nullptr;
    QCheckBox* m_offerBreak = nullptr;
    QWidget* m_breakPart = nullptr;
    QSpinBox* m_breakSeconds = nullptr;
    QLabel* m_refused = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

} // namespace vantorel
