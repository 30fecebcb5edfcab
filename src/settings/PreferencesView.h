#pragma once

#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QScrollArea;

namespace vantorel {

class AppModel;
class SettingsForm;
class UserDefaults;

// The content of the settings window: a sidebar of the seven panes and the selected pane as one
// form. A pane is built afresh each time it is selected, so whatever was open in the previous one
// (a sheet, a dialog, an unsaved edit) is gone. It owns no service: the panes get the model's.
class PreferencesView : public QWidget {
    Q_OBJECT
public:
    struct Pane {
        QString label;
        QString symbol;
        QString tag;
    };
    static const QList<Pane>& panes();

    static constexpr QSize minimumContentSize { 760, 540 };
    static constexpr QSize idealContentSize { 860, 680 };

    PreferencesView(AppModel& model, UserDefaults& defaults, const QString& selection, QWidget* parent = nullptr);

    // Opens a window by its identifier ("main").
    std::function<void(const QString&)> openWindow;

    const QString& selection() const { return m_selection; }
    void setSelection(const QString& tag);
    QString title() const;
    // The form of the pane on show.
    SettingsForm* pane() const { return m_pane; }
    QListWidget* sidebar() const { return m_sidebar; }

    // Weekdays (1 Sunday ... 7 Saturday) as the window first read them.
    const QSet<int>& workdays() const { return m_workdays; }
    void setWorkdays(const QSet<int>& days) { m_workdays = days; }
    // The stored "workdays" as a set: Monday to Friday when missing or not a list of whole numbers.
    static QSet<int> storedWorkdays(const UserDefaults& defaults);

    QSize sizeHint() const override { return idealContentSize; }

protected:
    void changeEvent(QEvent* event) override;

private:
    SettingsForm* build(const QString& tag);
    void drawSidebarIcons();

    AppModel& m_model;
    UserDefaults& m_defaults;
    QString m_selection;
    QSet<int> m_workdays;
    QListWidget* m_sidebar;
    QLabel* m_title;
    QScrollArea* m_detail;
    SettingsForm* m_pane = nullptr;
};

} // namespace vantorel
