#pragma once

#include "engine/AlertOccurrence.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QLabel;
class QLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace vantorel {

class AppModel;
class DashboardState;
class InsetGroup;
class SetupRow;
class TodayRow;
class UrlOpener;

// The Today page: the status card with the pause control, and the next seven days, either the
// items that will alert or those the rules leave out, searchable by title. Rows are kept by
// occurrence key: a tick that changes nothing only looks at the phase of the rows shown.
class TodayPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowLimit = 100;

    // `model` and `state` must outlive the page; without `opener` the rows' links open nothing.
    TodayPage(AppModel& model, DashboardState& state, UrlOpener* opener, QWidget* parent = nullptr);

    // The rows shown, in order.
    QList<TodayRow*> rows() const;

private:
    QWidget* makeStatusCard();
    QLayout* makeHeader();
    QLayout* makeControls();
    QWidget* makeSegments();
    QWidget* makeSearchField();
    QWidget* makeEmptyState();
    void connectSources();
    void sync();
    void followTick();
    void updateStatus();
    void updateSegments();

    AppModel& m_model;
    DashboardState& m_state;
    UrlOpener* m_opener;
    SetupRow* m_status;
    QToolButton* m_upcoming;
    QToolButton* m_filtered;
    QLabel* m_note;
    QLineEdit* m_search;
    QToolButton* m_clear;
    InsetGroup* m_list;
    QWidget* m_empty;
    QLabel* m_emptyTitle;
    QLabel* m_emptyDescription;
    QHash<QString, TodayRow*> m_rows;
    QList<TodayRow*> m_order;
};

} // namespace vantorel
