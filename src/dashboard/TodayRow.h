#pragma once

#include "engine/AlertExclusionReason.h"
#include "engine/AlertOccurrence.h"
#include "engine/AlertTone.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vantorel {

class AppModel;
class RowDivider;
class UrlOpener;

// One item of the Today list: its time, phase, title, source and exclusion reason, the meeting
// links and "Details", and its context menu. A row stays while its occurrence key is listed;
// only what changed is set again.
class TodayRow : public QWidget {
    Q_OBJECT
public:
    // Meeting links open with `opener` (none: they open nothing); one that does not open says why
    // in a dialog over the window.
    TodayRow(AppModel& model, UrlOpener* opener, QWidget* parent = nullptr);

    // Shows `occurrence`; does nothing when it and the other values are what is shown.
    void show(const AlertOccurrence& occurrence, bool privateTitles, std::optional<AlertExclusionReason> reason,
        const QTimeZone& zone);
    // Chooses the phase symbol for `now`; changes the row only when the phase changed.
    void follow(TimePoint now);
    void setDividerShown(bool shown);

    const AlertOccurrence& occurrence() const { return m_occurrence; }
    AlertTone tone() const { return m_tone; }
    // How many times the row's content was set: a kept row that did not change keeps its count.
    int updates() const { return m_updates; }

    // The context menu for the current occurrence; the caller owns it.
    QMenu* buildContextMenu(QWidget* parent = nullptr) const;

    static QString phaseSymbol(AlertTone tone);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showLinks();
    void join(const Url& url);
    static QCoro::Task<> joinTask(QPointer<TodayRow> row, UrlOpener* opener, Url url);

    AppModel& m_model;
    UrlOpener* m_opener;
    AlertOccurrence m_occurrence;
    bool m_privateTitles = false;
    std::optional<AlertExclusionReason> m_reason;
    QTimeZone m_zone;
    bool m_shown = false;
    AlertTone m_tone = AlertTone::upcoming;
    int m_updates = 0;

    QLabel* m_time;
    QLabel* m_day;
    QLabel* m_phase;
    QLabel* m_title;
    QLabel* m_source;
    QLabel* m_reasonLabel;
    QToolButton* m_join;
    QMenu* m_joinMenu;
    QPushButton* m_details;
    RowDivider* m_divider;
};

} // namespace vantorel
