/*
 * Switches the main window between the dashboard and the first-run flow. A stacked layout holds
 * the dashboard, which is taken out of the window. `choose` runs once at construction and again on
 * each change of onboarding completion or of the dashboard-during-setup flag. It creates the flow
 * only when needed, hides the toolbar and menu bar while the flow shows, and tears the flow down
 * when the dashboard returns. The window title follows whichever page is current.
 */
#include "onboarding/AppRootView.h"

#include "app/AppModel.h"
#include "dashboard/DashboardWindow.h"
#include "onboarding/OnboardingView.h"

#include <QMenuBar>
#include <QStackedLayout>
#include <QToolBar>

namespace vantorel {

AppRootView::AppRootView(DashboardWindow& window, AppModel& model, CalendarService& calendar, CloudAccount& account,
    UserDefaults& defaults, const Clock& clock, UrlOpener& opener, const DisplayPrefs& prefs, SoundDevice& sound)
    : QWidget(&window)
    , m_window(window)
    , m_model(model)
    , m_calendar(calendar)
    , m_account(account)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_opener(opener)
    , m_prefs(prefs)
    , m_sound(sound)
    , m_stack(new QStackedLayout(this))
    , m_dashboard(window.takeCentralWidget())
{
    setObjectName(QStringLiteral("appRoot"));
    m_stack->addWidget(m_dashboard);
    // The dashboard was taken out of the window first, so replacing the central widget does not
    // delete it.
    window.setCentralWidget(this);
    connect(&model.onboarding(), &OnboardingStore::completedChanged, this, &AppRootView::choose);
    connect(&model, &AppModel::dashboardVisibleDuringSetupChanged, this, &AppRootView::choose);
    choose();
}

bool AppRootView::showsFlow() const
{
    // The flow shows only while onboarding is unfinished and the dashboard has not been asked for.
    return !m_model.onboarding().completed() && !m_model.dashboardVisibleDuringSetup();
}

OnboardingView* AppRootView::flow() const
{
    return m_flow;
}

void AppRootView::choose()
{
    // The toolbar is looked up by name on every call and may be absent; each use is guarded.
    auto* toolbar = m_window.findChild<QToolBar*>(QStringLiteral("dashboardToolbar"));
    if (showsFlow()) {
        // Repeated signals while the flow already shows reuse it rather than stack a second one.
        if (!m_flow) {
            m_flow = new OnboardingView(m_model, m_model.onboarding(), m_calendar, m_account,
                m_window.dashboard()->state(), m_defaults, m_clock, m_opener, m_prefs, m_sound);
            m_stack->addWidget(m_flow);
        }
        m_stack->setCurrentWidget(m_flow);
        if (toolbar) toolbar->hide();
        // The dashboard's menus have nothing to offer before the flow is done.
        m_window.menuBar()->hide();
        m_window.setWindowTitle(m_flow->windowTitle());
        return;
    }
    m_stack->setCurrentWidget(m_dashboard);
    if (toolbar) toolbar->show();
    m_window.menuBar()->show();
    if (m_flow) {
        // Going away stops the flow's sound preview. The flow goes later: this may run inside
        // one of its own buttons' handlers.
        OnboardingView* flow = m_flow;
        // The pointer is cleared first, so `flow()` reports null at once and a later switch back
        // builds a fresh flow.
        m_flow = nullptr;
        flow->soundPreview().stop();
        m_stack->removeWidget(flow);
        flow->hide();
        flow->deleteLater();
    }
    // Back on the dashboard, the title is the raw value of its current selection.
    m_window.setWindowTitle(Destinations::rawValue(m_window.dashboard()->selection()));
}

} // namespace vantorel
