#pragma once

#include "alert/AlertSoundPreview.h"
#include "onboarding/OnboardingPage.h"

#include <QPointer>
#include <QWidget>

class QKeySequence;
class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class QScrollArea;

namespace vantorel {

class AlertButton;
class AppModel;
class CalendarService;
class CloudAccount;
class DashboardState;
class OnboardingStore;
class PageDots;
class Clock;
class DisplayPrefs;
class SoundDevice;
class UrlOpener;
class UserDefaults;

// The first-run flow: one page at a time (welcome, connections, sound, preview, ready) in a
// scrolling area whose edges fade, over a footer of progress dots, "Continue" or "Get Started"
// and "Set Up Later", with a back button in the top-leading corner from the second page on.
// Pages slide in the direction the user went, or fade when the desktop asks for reduced motion.
// The sound preview stops on every page change and when the flow goes away.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize { 760, 540 };
    static constexpr int pageMaximumWidth = 520;
    static constexpr int transitionMilliseconds = 280;

    // `state` is the dashboard's, which keeps which page the account's message answers.
    OnboardingView(AppModel& model, OnboardingStore& onboarding, CalendarService& calendar, CloudAccount& account,
        DashboardState& state, UserDefaults& defaults, const Clock& clock, UrlOpener& opener, const DisplayPrefs& prefs,
        SoundDevice& sound, QWidget* parent = nullptr);
    ~OnboardingView() override;

    // The page on screen and the step it was built for.
    QWidget* page() const { return m_page; }
    AlertSoundPreview& soundPreview() { return m_preview; }

    // True while pages are moving; `finishTransition` puts them at their ends at once.
    bool transitionRunning() const;
    void finishTransition();
    // The page area's scrolling view, which moves during a slide.
    QScrollArea* pageScroll() const { return m_scroll; }

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUpPageColumn();
    QWidget* makeFooter();
    QLabel* makeSaveError(QWidget* footer);
    void setUpBackButton(const QKeySequence& backKeys);
    void connectControls(const QKeySequence& backKeys);
    void stepChanged();
    void showStep(bool animate);
    OnboardingPage currentPage() const;
    QWidget* buildPage(OnboardingPage page);
    void updateFooter();
    void layOutPageArea();

    AppModel& m_model;
    OnboardingStore& m_onboarding;
    CalendarService& m_calendar;
    CloudAccount& m_account;
    DashboardState& m_state;
    UserDefaults& m_defaults;
    UrlOpener& m_opener;
    const DisplayPrefs& m_prefs;
    AlertSoundPreview m_preview;

    QWidget* m_pageArea;
    QScrollArea* m_scroll;
    QWidget* m_column;
    QWidget* m_page = nullptr;
    QPointer<QLabel> m_snapshot;
    QPointer<QParallelAnimationGroup> m_transition;

    PageDots* m_dots;
    AlertButton* m_primary;
    QLabel* m_primaryLabel;
    QPushButton* m_secondary;
    QWidget* m_placeholder;
    QPushButton* m_back;
};

} // namespace vantorel
