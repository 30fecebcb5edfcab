#pragma once

#include <QKeySequence>
#include <QToolButton>

namespace vantorel {

class AppModel;

// Re-reads the calendars; disabled, with a busy title, while a refresh runs.
class RefreshCalendarsButton : public QToolButton {
    Q_OBJECT
public:
    explicit RefreshCalendarsButton(AppModel& model, QWidget* parent = nullptr);

    static QKeySequence shortcut() { return QKeySequence(Qt::CTRL | Qt::Key_R); }
    // Starts a refresh of `model`; it joins one that is already running.
    static void refresh(AppModel& model);

private:
    void update();

    AppModel& m_model;
};

} // namespace vantorel
