#pragma once

#include "app/CustomReminder.h"
#include "engine/TimePoint.h"

#include <QTimeZone>
#include <QWidget>
#include <optional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QLocale;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vantorel {

class AppModel;
class NativeEditor;

// The sheet that creates a reminder, or changes one: title, notes, due time and repeat period,
// kept in the editor until "Add reminder" or "Save changes" hands them to the model. Return
// presses only the save button, and only while it is enabled; Escape cancels.
class ReminderEditor : public QWidget {
    Q_OBJECT
public:
    // A new reminder, and a one-off one whose time has passed, open this far ahead of now.
    static constexpr double lead = 300;

    // The values the editor opens with.
    struct Values {
        QString title;
        TimePoint date = 0;
        qint64 repeatDays = 0;
        QString notes;
        bool operator==(const Values&) const = default;
    };
    // For `reminder`, or a new one when none, at `now`. A repeating reminder opens on its first
    // due time after now, found by whole periods from its first date, so its time of day stays.
    static Values initialValues(const std::optional<CustomReminder>& reminder, TimePoint now, const QTimeZone& zone);

    ReminderEditor(AppModel& model, std::optional<CustomReminder> reminder, QWidget* parent = nullptr);
    // The dashboard's builder of the editor sheet's content.
    static QWidget* sheet(AppModel& model, const std::optional<CustomReminder>& reminder);

    // The date as picked, and whether the save button would act for the title and date as they
    // stand at the model's current time.
    TimePoint date() const;
    bool canSave() const;
    // What the save button does: checks again, then adds or changes the reminder and closes, or
    // stays open and says why.
    void save();
    // Follows the clock: the save button and the earliest date the picker offers.
    void refresh();

    NativeEditor* editor() const { return m_editor; }
    QLineEdit* titleField() const { return m_title; }
    qint64 repeatDays() const { return m_repeatDays; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    // Why the last press of the save button did not save; empty when it did or was not pressed.
    QString message() const;

signals:
    // The sheet is to close: cancelled, or saved.
    void dismissed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setDate(TimePoint date);
    void close(bool saved);
    void fitNotes();

    AppModel& m_model;
    std::optional<CustomReminder> m_reminder;
    TimePoint m_openedDate; // the date the picker opened with
    qint64 m_repeatDays;
    NativeEditor* m_editor;
    QLineEdit* m_title;
    QPlainTextEdit* m_notes;
    QDateTimeEdit* m_date;
    QComboBox* m_repeat;
    QLabel* m_message;
    QPushButton* m_cancel;
    QPushButton* m_save;
    QTimer* m_clock;
    bool m_focused = false;
};

} // namespace vantorel
