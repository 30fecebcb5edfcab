#pragma once

#include <QKeySequence>
#include <QToolButton>
#include <QVariantAnimation>

namespace vantorel {

class AppModel;

// Re-reads the calendars; disabled, with a busy title and a turning progress mark in place of its
// symbol, while a refresh runs.
class RefreshCalendarsButton : public QToolButton {
    Q_OBJECT
public:
    explicit RefreshCalendarsButton(AppModel& model, QWidget* parent = nullptr);

    static QKeySequence shortcut() { return QKeySequence(Qt::CTRL | Qt::Key_R); }
    // Starts a refresh of `model`; it joins one that is already running.
    static void refresh(AppModel& model);

    // Turns while a refresh runs.
    const QVariantAnimation& progress() const { return m_progress; }

private:
    void update();
    void drawProgress(int degrees);

    AppModel& m_model;
    QVariantAnimation m_progress;
};

} // namespace vantorel
