#pragma once

#include "sources/CalendarChoice.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace vantorel {

class AppModel;
class CalendarService;
class CalendarTimingControl;
class FileChooser;
class HandoffFailureLine;
class RowDivider;
class SubscriptionSheet;
class UserDefaults;

// The upper part of the Calendars page: access to the calendars, the computer's calendars and
// task lists with their switches (and a switched-on calendar's own alert times), the ways to add
// calendars through the desktop, and the calendar service's last guidance or failure sentence.
// It owns the set of switched-off calendars and lists stored under "excludedCalendars".
class CalendarAccessView : public QWidget {
    Q_OBJECT
public:
    // Each must outlive the view; without `files` the import asks for no file.
    CalendarAccessView(
        CalendarService& calendar, AppModel& model, UserDefaults& defaults, FileChooser* files, QWidget* parent = nullptr);
    ~CalendarAccessView() override;

    const QSet<QString>& excluded() const { return m_excluded; }
    const QString& address() const { return m_address; }
    bool opening() const { return m_opening; }


protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeAccessSection();
    QWidget* makeAddingSection();
    void connectActions();
    void showOffers();
    void addSentences(QVBoxLayout* column);
    struct Row {
        QCheckBox* toggle = nullptr;
        CalendarTimingControl* timing = nullptr;
    };

    void setEnabled(const QList<CalendarChoice>& choices, bool enabled);
    void reloadExcluded();
    void showSwitches();
    void rebuildLists();
    void showSentences();
    void openSubscription();
    void openImporter();
    void beginSubscription();
    void setOpening(bool opening);
    static QCoro::Task<> subscribe(QPointer<CalendarAccessView> self, QString address);
    static QCoro::Task<> importFile(QPointer<CalendarAccessView> self, QUrl file);

    QWidget* section(const QString& title, const QString& footer, QWidget* content);
    QWidget* listSection(bool reminders, const QList<CalendarChoice>& items);
    QWidget* choiceRow(const CalendarChoice& choice);
    QAbstractButton* actionRow(const QString& symbol, const QColor& color, const QString& title,
        const std::optional<QString>& subtitle);

    CalendarService& m_calendar;
    AppModel& m_model;
    UserDefaults& m_defaults;
    FileChooser* m_files;
    QSet<QString> m_excluded;
    QString m_address;
    bool m_opening = false;

    QVBoxLayout* m_listsLayout;
    QPointer<QWidget> m_lists;
    // What the lists were last built from.
    QList<CalendarChoice> m_shownChoices;
    bool m_shownCalendarAccess = false;
    bool m_shownRemindersAccess = false;
    bool m_built = false;
    QHash<QString, Row> m_rows;
    QList<QAbstractButton*> m_actions;
    QList<RowDivider*> m_actionDividers; // before each action row but the first
    QWidget* m_adding = nullptr;
    QLabel* m_status;
    QLabel* m_error;
    HandoffFailureLine* m_handoffFailure;
    QPointer<SubscriptionSheet> m_sheet;
};

} // namespace vantorel
