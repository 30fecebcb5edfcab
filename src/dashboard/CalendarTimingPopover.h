#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class AlertRuleStore;
class AlertTimesEditor;

// The content of a calendar's alert-times popover: the calendar's name, the switch that gives the
// calendar its own times, their editor while it is on, and "Done". Every change is written to the
// rule store at once; nothing waits for "Done". It is framed as the desktop frames a popup, opens
// under its control and keeps its content's size: it grows and shrinks with the editor, and stays
// on the control's screen as it does.
class CalendarTimingPopover : public QDialog {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 360;

    CalendarTimingPopover(QString id, const QString& title, AlertRuleStore* rules, QWidget* parent = nullptr);

    // Shows it under `anchor`.
    void popUp(QWidget* anchor);

    QLabel* titleLabel() const { return m_title; }
    // The editor of the calendar's own times; null while it has none.
    AlertTimesEditor* editor() const { return m_editor; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Takes the content's size and the place that size needs.
    void fit();
    void refresh();
    void setOwnTimes(bool on);
    void writeTimes(const QList<qint64>& times);

    QString m_id;
    AlertRuleStore* m_rules;
    QVBoxLayout* m_column;
    QLabel* m_title;
    QCheckBox* m_switch;
    AlertTimesEditor* m_editor = nullptr;
    QPushButton* m_done;
    QPointer<QWidget> m_anchor;
    bool m_composited;
};

} // namespace vantorel
