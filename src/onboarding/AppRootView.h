#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace vantorel {

class AppModel;
class CalendarService;
class CloudAccount;
class DashboardWindow;
class OnboardingView;
class Clock;
class DisplayPrefs;
class SoundDevice;
class UrlOpener;
class UserDefaults;

// The main window's content: the first-run flow while it is unfinished and the dashboard has not
// been asked for during setup, else the dashboard. The flow is made afresh each time it shows and
// dropped when the dashboard takes over; the dashboard's toolbar shows only with the dashboard.
class AppRootView : public QWidget {
    Q_OBJECT
public:
    // Takes the window's dashboard in and becomes the window's content.
    // `opener`, `prefs` and `sound` are the desktop's: where links open, its display settings, and
    // the device the sound page previews on.
    AppRootView(DashboardWindow& window, AppModel& model, CalendarService& calendar, CloudAccount& account,
        UserDefaults& defaults, const Clock& clock, UrlOpener& opener, const DisplayPrefs& prefs, SoundDevice& sound);

    bool showsFlow() const;
    // The flow while it shows; else null.
    OnboardingView* flow() const;
    QWidget* dashboard() const { return m_dashboard; }

private:
    void choose();

    DashboardWindow& m_window;
    AppModel& m_model;
    CalendarService& m_calendar;
    CloudAccount& m_account;
    UserDefaults& m_defaults;
    const Clock& m_clock;
    UrlOpener& m_opener;
    const DisplayPrefs& m_prefs;
    SoundDevice& m_sound;
    QStackedLayout* m_stack;
    QWidget* m_dashboard;
    QPointer<OnboardingView> m_flow;
};

} // namespace vantorel
