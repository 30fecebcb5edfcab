/*
 * Builds the foot of the sidebar. At the top is a status line, an icon beside "Alerts on" or
 * "Alerts paused", with the pause end under it. Below that is a row with the pause control and a
 * settings button, then the pause control's failure line. `update` runs once in the constructor
 * and again on each `pausedUntilChanged` and `ticked` signal from the model. Each time it reads
 * the paused state and pause end from the model and rewrites the labels.
 */
#include "dashboard/SidebarControls.h"

#include "app/AppModel.h"
#include "dashboard/AlertPauseControl.h"
#include "dashboard/HandoffFailureLine.h"
#include "engine/DateTexts.h"
#include "ui/KitLook.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel {

SidebarControls::SidebarControls(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_icon(new QLabel(this))
    , m_state(new QLabel(this))
    , m_until(new QLabel(this))
{
    setObjectName(QStringLiteral("sidebarControls"));
    // Filling with the Window role gives the foot an opaque background of its own.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("sidebarStatus"));
    auto* statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    m_icon->setObjectName(QStringLiteral("sidebarStatusIcon"));
    m_state->setObjectName(QStringLiteral("sidebarStatusText"));
    // Plain text, so the status and date strings are never read as markup.
    m_state->setTextFormat(Qt::PlainText);
    KitLook::setFont(m_state, KitLook::TextStyle::callout);
    line->addWidget(m_icon);
    line->addWidget(m_state, 1);
    statusLayout->addLayout(line);
    m_until->setObjectName(QStringLiteral("sidebarPauseEnd"));
    m_until->setTextFormat(Qt::PlainText);
    KitLook::setFont(m_until, KitLook::TextStyle::caption);
    KitLook::makeSecondary(m_until);
    statusLayout->addWidget(m_until);
    layout->addWidget(status);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_pause = new AlertPauseControl(model, true, this);
    row->addWidget(m_pause);
    row->addStretch(1);
    auto* settings = new QToolButton(this);
    settings->setObjectName(QStringLiteral("openSettingsButton"));
    settings->setText(QStringLiteral("Settings"));
    settings->setToolButtonStyle(Qt::ToolButtonIconOnly);
    settings->setAccessibleName(QStringLiteral("Open Settings"));
    settings->setToolTip(ShortcutHint::hint(QStringLiteral("Settings"), QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    Symbol::attach(settings, QStringLiteral("gearshape"));
    // The button only passes the click on as `settingsRequested`; whoever holds the sidebar opens
    // the settings.
    connect(settings, &QToolButton::clicked, this, &SidebarControls::settingsRequested);
    row->addWidget(settings);
    layout->addLayout(row);
    // The failure line belongs to the pause control but sits below the whole row, across the full
    // width.
    layout->addWidget(m_pause->failureLine());

    connect(&model, &AppModel::pausedUntilChanged, this, &SidebarControls::update);
    // Also refreshed on each tick, so the status is read again as time passes, not only when the
    // pause end is set.
    connect(&model, &AppModel::ticked, this, &SidebarControls::update);
    update();
}

void SidebarControls::update()
{
    const bool paused = m_model.paused();
    const QString state = paused ? QStringLiteral("Alerts paused") : QStringLiteral("Alerts on");
    // The icon is attached again only when the state text changes, so ticks that change nothing
    // leave the symbol alone.
    if (m_state->text() != state) {
        m_state->setText(state);
        Symbol::attach(m_icon, paused ? QStringLiteral("pause.circle") : QStringLiteral("bell.badge"), 16);
    }
    QString until;
    if (paused && m_model.pausedUntil()) {
        const TimePoint end = *m_model.pausedUntil();
        // `distantFuture` marks a pause with no end, so no date is shown.
        if (end == AppModel::distantFuture) {
            until = QStringLiteral("Until you resume");
        } else {
            // The end is shown in the model's time zone, not the system's.
            const QDateTime local = TimePoints::toDateTime(end, m_model.timeZone());
            until = QStringLiteral("Until ") + DateTexts::dateTime(local);
        }
    }
    if (m_until->text() != until) m_until->setText(until);
    m_until->setVisible(!until.isEmpty());
    // The accessible name joins both lines, for example "Alerts paused, Until you resume". When
    // not paused it is the state alone.
    setAccessibleName(until.isEmpty() ? state : state + QStringLiteral(", ") + until);
}

} // namespace vantorel
