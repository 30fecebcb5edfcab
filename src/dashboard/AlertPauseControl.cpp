/*
 * Runs the pause button and its menu over AppModel's pause state. fillPauseMenu() fills any menu
 * with the pause choices and passes each resulting AppModel::Change to an Outcome; the control
 * fills its own menu with report() as that outcome. update() turns the button into a menu button
 * or a plain resume button whenever the model's pause end changes or the model ticks.
 */
#include "dashboard/AlertPauseControl.h"

#include "app/AlertIntents.h"
#include "dashboard/HandoffFailureLine.h"
#include "ui/MenuArrow.h"
#include "ui/Symbol.h"

#include <QMenu>

namespace vantorel {

void PauseLabelStyle::apply(QToolButton* button) const
{
    button->setToolButtonStyle(compact ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    MenuArrow::apply(button);
}

void AlertPauseControl::fillPauseMenu(QMenu* menu, AppModel& model, Outcome outcome)
{
    // Cleared so that refilling the same menu does not stack duplicate items.
    menu->clear();
    struct Duration {
        const char* title;
        const char* name;
        qint64 minutes;
    };
    const Duration durations[] = {
        { "5 minutes", "pause5", 5 },
        { "15 minutes", "pause15", 15 },
        { "30 minutes", "pause30", 30 },
        { "1 hour", "pause60", 60 },
    };
    for (const Duration& d : durations) {
        QAction* action = menu->addAction(QString::fromLatin1(d.title));
        action->setObjectName(QString::fromLatin1(d.name));
        const qint64 minutes = d.minutes;
        // minutes is copied into the lambda, and the model is the context object, so the
        // connection ends with the model.
        QObject::connect(action, &QAction::triggered, &model, [&model, outcome, minutes] { outcome(model.pause(minutes)); });
    }
    menu->addSeparator();
    QAction* tomorrow = menu->addAction(QStringLiteral("Until tomorrow"));
    tomorrow->setObjectName(QStringLiteral("pauseUntilTomorrow"));
    // startOfTomorrow() is read when the item is triggered, so a menu built the day before still
    // pauses until the following day.
    QObject::connect(tomorrow, &QAction::triggered, &model, [&model, outcome] { outcome(model.pauseUntil(model.startOfTomorrow())); });
    QAction* untilResumed = menu->addAction(QStringLiteral("Until I resume"));
    untilResumed->setObjectName(QStringLiteral("pauseUntilResumed"));
    QObject::connect(untilResumed, &QAction::triggered, &model, [&model, outcome] { outcome(model.pauseUntil(AppModel::distantFuture)); });
}

AlertPauseControl::AlertPauseControl(AppModel& model, bool compact, QWidget* parent)
    : QToolButton(parent)
    , m_model(model)
    , m_compact(compact)
    , m_menu(new QMenu(this))
    , m_failure(new HandoffFailureLine(QStringLiteral("pauseFailure")))
{
    setObjectName(QStringLiteral("pauseControl"));
    m_menu->setObjectName(QStringLiteral("pauseMenu"));
    fillPauseMenu(m_menu, model, [this](const AppModel::Change& change) { report(change); });
    PauseLabelStyle { compact }.apply(this);
    connect(this, &QToolButton::clicked, this, [this] {
        // Acts only while paused, by asking the model for a zero-minute pause. While unpaused, the
        // instant-popup menu takes the click instead.
        if (m_model.paused()) report(m_model.pause(0));
    });
    m_failure->clearWhenLeaving(this);
    // Placed by the host, but gone with the control when the host never took it.
    connect(this, &QObject::destroyed, m_failure, [line = m_failure] {
        if (!line->parent()) delete line;
    });
    connect(&model, &AppModel::pausedUntilChanged, this, &AlertPauseControl::update);
    // ticked catches a pause that ends with time alone, without any change to pausedUntil.
    connect(&model, &AppModel::ticked, this, &AlertPauseControl::update);
    update();
}

void AlertPauseControl::report(const AppModel::Change& change)
{
    m_failure->report(notSavedSentence(change));
}

void AlertPauseControl::update()
{
    const bool paused = m_model.paused();
    const QString title = paused ? QStringLiteral("Resume alerts") : QStringLiteral("Pause alerts");
    // Nothing to do when both the title and whether a menu is attached already match the paused
    // state.
    if (text() == title && (menu() == nullptr) == paused) return;
    setText(title);
    setAccessibleName(title);
    setToolTip(paused ? QStringLiteral("Resume scheduled alerts") : QStringLiteral("Choose how long to pause scheduled alerts"));
    Symbol::attach(this, paused ? QStringLiteral("play.fill") : QStringLiteral("pause"));
    if (paused) {
        setMenu(nullptr);
        // Without a menu, the button acts on a plain click, which resumes.
        setPopupMode(QToolButton::DelayedPopup);
    } else {
        setMenu(m_menu);
        setPopupMode(QToolButton::InstantPopup);
    }
}

} // namespace vantorel
