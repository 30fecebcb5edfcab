#pragma once

#include "engine/AlertOccurrence.h"
#include "engine/EventAlertOverride.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class AlertTimesEditor;
class AppModel;
class CalendarService;
class NativeEditor;
class NativeSection;
class UrlOpener;

// What the details sheet lets the user choose for one event occurrence, before it is saved.
struct EventDetailsChoices {
    bool hidden = false;
    bool useCustomTimes = false;
    QList<qint64> times { 0 };
    // The preferred link's text; empty: automatic.
    QString preferredMeetingURL;
    // An `AlertPriority` raw value, or "automatic".
    QString priority = QStringLiteral("automatic");

    bool operator==(const EventDetailsChoices&) const = default;

    // The event's own choices as the rules hold them; the rule store decides what is kept.
    EventAlertOverride chosen() const;
};

// The sheet that shows one occurrence and its per-event choices: priority, preferred meeting
// link, dismissal and alert times of its own. Nothing is stored until Save, which writes the
// choices as the occurrence's override in the rules. Links come only from the occurrence's
// meeting links and open through the desktop's URL opener.
class EventDetailsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 580;
    static constexpr int height = 600;

    // `model` and `calendar` must outlive the view.
    // Meeting links open with `opener`, which outlives the view.
    EventDetailsView(AlertOccurrence event, AppModel& model, CalendarService& calendar, UrlOpener& opener,
        QWidget* parent = nullptr);

    // The dashboard's builder of the details sheet.
    static std::function<QWidget*(AppModel&, const AlertOccurrence&)> builder(
        CalendarService& calendar, UrlOpener& opener);

    // The time under the title: the start, and where the event has an end after it, the end
    // and how long it lasts.
    static QString timeLine(const AlertOccurrence& event, const QTimeZone& zone);

    const EventDetailsChoices& choices() const { return m_choices; }
    NativeEditor* editor() const { return m_editor; }
    // None until custom times are first switched on.

    // Stores the choices, ticks and closes the sheet.
    void save();
    // Closes the sheet; nothing is stored.
    void cancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    NativeSection* buildFacts();
    void addLinkRows(NativeSection* facts);
    NativeSection* buildChoices();
    void addButtons();
    void load();
    void showChoices();
    void updateReason();
    void updateCalendarError();
    void copyLink(const Url& link);
    // Opens a meeting link; one that does not open says why in a dialog over the sheet.
    static QCoro::Task<> openLink(QPointer<EventDetailsView> self, QPointer<QPushButton> join, Url link);
    void markCompleted();
    void closeSheet();
    void showTimesEditor();
    // Waits for the completion and then acts on this sheet only, if it is still on screen.
    static QCoro::Task<> complete(EventDetailsView* view, AppModel* model, AlertOccurrence event);

    AlertOccurrence m_event;
    AppModel& m_model;
    CalendarService& m_calendar;
    UrlOpener& m_opener;
    EventDetailsChoices m_choices;
    bool m_sized = false;

    NativeEditor* m_editor;
    QLabel* m_reason = nullptr;
    QPushButton* m_complete = nullptr;
    QLabel* m_calendarError = nullptr;
    QComboBox* m_priority;
    QComboBox* m_preferredLink = nullptr;
    QCheckBox* m_hidden;
    QCheckBox* m_useCustomTimes;
    QVBoxLayout* m_timesPlace;
    AlertTimesEditor* m_timesEditor = nullptr; // made when custom times are first switched on
};

} // namespace vantorel
