#include "OnboardingFixture.h"

#include "app/OnboardingStore.h"
#include "onboarding/AccessibleValue.h"
#include "onboarding/PageDots.h"
#include "onboarding/SoundPage.h"
#include "platform/SettingsKeys.h"
#include "support/ControlContrast.h"
#include "support/FocusSteps.h"
#include "support/PixelContrast.h"
#include "support/TestPrinters.h"
#include "support/TextContrast.h"
#include "support/KitStyleInstalled.h"
#include "ui/KitLook.h"

#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

using Frame = OnboardingFixture;

const QString stepKey = SettingsKeys::onboardingStep;
const QString completedKey = SettingsKeys::onboardingCompleted;

// The sound was asked to end: it fades to silence (or stopped at once when it was not audible).
bool silenced(const FakeSoundOutput* output)
{
    return output->m_stops > 0 || (!output->m_fades.isEmpty() && output->m_fades.last().to == 0);
}

const char* const pages[] = { "welcomePage", "connectionsPage", "soundPage", "previewPage", "readyPage" };

TEST_F(Frame, EachActionOnEachPageMovesTheStoreAndTheFrameAlike)
{
    enum class Action { next, back, backKey, returnKey, later, getStarted };
    const struct Case {
        qint64 from;
        Action action;
        qint64 step; // stored afterwards
        bool completed;
        const char* page; // shown afterwards
        const char* dots;
    } cases[] = {
        { 0, Action::next, 1, false, "connectionsPage", "Step 2 of 5" },
        { 1, Action::back, 0, false, "welcomePage", "Step 1 of 5" },
        { 3, Action::backKey, 2, false, "soundPage", "Step 3 of 5" },
        { 2, Action::returnKey, 3, false, "previewPage", "Step 4 of 5" },
        { 3, Action::returnKey, 4, false, "readyPage", "Step 5 of 5" },
        { 4, Action::back, 3, false, "previewPage", "Step 4 of 5" },
        // The flow ends on the page where it was finished; the dashboard takes its place.
        { 4, Action::returnKey, 4, true, "<dashboard>", nullptr },
        { 4, Action::getStarted, 4, true, "<dashboard>", nullptr },
        { 1, Action::later, 1, true, "<dashboard>", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from step " << c.from << ", action " << int(c.action));
        defaults.setInteger(stepKey, c.from);
        defaults.remove(completedKey);
        window.reset();
        app.reset();
        open();
        ASSERT_EQ(pageName(), QString::fromLatin1(pages[c.from]));
        switch (c.action) {
        case Action::next: button("primaryButton")->click(); break;
        case Action::back: button("backButton")->click(); break;
        case Action::backKey: QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier); break;
        case Action::returnKey: QTest::keyClick(window.get(), Qt::Key_Return); break;
        case Action::later: button("secondaryButton")->click(); break;
        case Action::getStarted:
            ASSERT_EQ(primaryTitle(), QStringLiteral("Get Started"));
            button("primaryButton")->click();
            break;
        }
        settle();
        EXPECT_EQ(defaults.integer(stepKey), c.step);
        EXPECT_EQ(app->model.onboarding().completed(), c.completed);
        EXPECT_EQ(defaults.boolValue(completedKey).value_or(false), c.completed);
        EXPECT_EQ(pageName(), QString::fromLatin1(c.page));
        if (c.dots) {
            EXPECT_EQ(AccessibleValue::read(button<PageDots>("pageDots")), QString::fromLatin1(c.dots));
            EXPECT_EQ(primaryTitle(), c.step == 4 ? QStringLiteral("Get Started") : QStringLiteral("Continue"));
            EXPECT_EQ(button("backButton")->isVisible(), c.step >= 1);
            EXPECT_EQ(button("secondaryButton")->isVisible(), c.step <= 3);
            EXPECT_EQ(button<QWidget>("secondaryPlaceholder")->isVisible(), c.step > 3);
        }
    }
}

TEST_F(Frame, TheBackKeyOnTheFirstPageDoesNothing)
{
    open();
    ASSERT_EQ(pageName(), QStringLiteral("welcomePage"));
    EXPECT_FALSE(button("backButton")->isVisible());
    QTest::keyClick(window.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    settle();
    // Not even the store's own back(), which would write the step and turn the direction.
    EXPECT_FALSE(defaults.contains(stepKey));
    EXPECT_TRUE(app->model.onboarding().movedForward());
    EXPECT_EQ(pageName(), QStringLiteral("welcomePage"));
}

TEST_F(Frame, TheFooterKeepsItsHeightOnTheLastPage)
{
    defaults.setInteger(stepKey, 3);
    open();
    auto* footer = button<QWidget>("footer");
    const int before = footer->height();
    button("primaryButton")->click();
    settle();
    EXPECT_EQ(pageName(), QStringLiteral("readyPage"));
    EXPECT_EQ(footer->height(), before);
}

// The desktop turns dark or light (or to high contrast) under a page already shown: every text
// takes the new colours at once, not when the page is next built; its switches show their edge
// and state at 3:1, and Tab through the page and its footer shows a ring at 3:1 round each stop.
TEST_F(Frame, EveryPageFollowsAChangeOfTheColourSchemeAtOnce)
{
    QList<KitPalette::Switch> switches = KitPalette::switches();
    switches.append(
        { "light to dark high contrast", KitPalette::light(), KitPalette::highContrast(true), true });
    // Texts the switch left in the old colour, among those measured on each page.
    const char* const named[] = { "pageTitle", "pageTitle", "soundTitle", "pageTitle", "trayTitle" };
    QStringList switchesMeasured;
    for (const auto& change : switches)
        for (qint64 step = 0; step < 5; ++step) {
            SCOPED_TRACE(std::string(pages[step]) + ", " + change.name);
            QApplication::setPalette(change.from);
            defaults.setInteger(stepKey, step);
            window.reset();
            app.reset();
            open();
            ASSERT_EQ(pageName(), QString::fromLatin1(pages[step]));
            KitEnvironment::standard().setIncreasedContrast(change.increasedContrast);
            QApplication::setPalette(change.to);
            settle();
            // Texts are measured in the light and dark schemes the flow is drawn for.
            if (!change.increasedContrast) {
                const TextContrast texts = TextContrast::of(window.get());
                EXPECT_TRUE(texts.measured.contains(QString::fromLatin1(named[step])))
                    << texts.measured.join(u' ').toStdString();
                EXPECT_TRUE(texts.unreadable.isEmpty()) << texts.unreadable.join(u'\n').toStdString();
            }
            const ControlContrast controls = ControlContrast::of(window.get());
            switchesMeasured += controls.measured;
            EXPECT_TRUE(controls.faint.isEmpty()) << controls.faint.join(u'\n').toStdString();
            const FocusSteps focus = FocusSteps::of(window.get());
            EXPECT_TRUE(focus.stops.contains(QStringLiteral("primaryButton"))) << focus.stops.join(u' ').toStdString();
            EXPECT_TRUE(focus.unseen.isEmpty()) << focus.unseen.join(u'\n').toStdString();
            KitEnvironment::standard().setIncreasedContrast(false);
        }
    for (const char* box : { "soundSwitch", "loginSwitch" })
        EXPECT_TRUE(switchesMeasured.contains(QString::fromLatin1(box))) << box;
}

// The marks drawn in the accent, the only sign of which sound is chosen and the pointer to the
// tray, show on what they are drawn on in every scheme the desktop turns to, a pale yellow accent
// on a white window too.
TEST_F(Frame, TheMarksInTheAccentShowInEveryScheme)
{
    const struct {
        qint64 step;
        QStringList marks;
    } cases[] = {
        { 2, { QStringLiteral("symbol"), QStringLiteral("checkmark") } },
        { 4, { QStringLiteral("trayIcon") } },
    };
    for (const auto& c : cases)
        for (const auto& scheme : KitPalette::schemes()) {
            SCOPED_TRACE(std::string(pages[c.step]) + ", " + scheme.name);
            QApplication::setPalette(KitPalette::light());
            defaults.setInteger(stepKey, c.step);
            window.reset();
            app.reset();
            open();
            ASSERT_EQ(pageName(), QString::fromLatin1(pages[c.step]));
            window->resize(980, 1000);
            QApplication::setPalette(scheme.palette);
            settle();
            const QImage picture = test::picture(window.get());
            for (const QString& name : c.marks) {
                // On the sound page, the selected row's marks.
                QWidget* holder = page();
                for (auto* row : page()->findChildren<QPushButton*>(QStringLiteral("soundRow")))
                    if (row->isChecked()) holder = row;
                auto* symbol = holder->findChild<QLabel*>(name);
                ASSERT_NE(symbol, nullptr) << name.toStdString();
                ASSERT_TRUE(symbol->isVisible()) << name.toStdString();
                const Mark seen = mark(picture, areaIn(window.get(), symbol));
                EXPECT_GE(seen.ink.contrast, markContrast) << name.toStdString() << ": " << seen.said();
            }
        }
}

TEST_F(Frame, AStoredStepOutOfRangeShowsTheNearestPageAndIsNotWritten)
{
    const struct {
        QVariant stored;
        const char* page;
    } cases[] = {
        { QVariant(qlonglong(7)), "readyPage" },
        { QVariant(qlonglong(-3)), "welcomePage" },
        { QVariant(4.7), "readyPage" },
        { QVariant(QStringLiteral("two")), "welcomePage" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        defaults.set(stepKey, c.stored);
        window.reset();
        app.reset();
        open();
        EXPECT_EQ(pageName(), QString::fromLatin1(c.page));
        EXPECT_NE(page()->findChild<QWidget*>(QStringLiteral("pageHeader")), nullptr) << "a page is never blank";
        EXPECT_EQ(defaults.object(stepKey), c.stored);
    }
}

TEST_F(Frame, PagesSlideTheWayTheUserWentOrFadeWithReducedMotion)
{
    defaults.setInteger(stepKey, 1);
    open();
    window->resize(980, 700);
    settle();
    auto* scroll = flow().pageScroll();

    button("primaryButton")->click();
    ASSERT_TRUE(flow().transitionRunning());
    EXPECT_GT(scroll->x(), 0) << "forward: in from the trailing edge";
    auto* outgoing = window->findChild<QLabel*>(QStringLiteral("outgoingPage"));
    ASSERT_NE(outgoing, nullptr);
    settle();
    EXPECT_EQ(scroll->x(), 0);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("outgoingPage")), nullptr);

    button("backButton")->click();
    ASSERT_TRUE(flow().transitionRunning());
    EXPECT_LT(scroll->x(), 0) << "back: in from the leading edge";
    settle();

    prefs.setReduceMotion(true);
    button("primaryButton")->click();
    ASSERT_TRUE(flow().transitionRunning());
    EXPECT_EQ(scroll->x(), 0) << "a fade moves nothing";
    EXPECT_NE(scroll->graphicsEffect(), nullptr);
    settle();
    EXPECT_EQ(scroll->graphicsEffect(), nullptr);
    EXPECT_EQ(pageName(), QStringLiteral("soundPage"));

    // A slide that runs its course ends with the page in place.
    prefs.setReduceMotion(false);
    button("primaryButton")->click();
    EXPECT_TRUE(until([&] { return !flow().transitionRunning(); }, 3000));
    EXPECT_EQ(scroll->geometry(), scroll->parentWidget()->rect());
}

TEST_F(Frame, TheRootViewShowsTheFlowUntilItIsFinishedOrTheDashboardIsAskedFor)
{
    open();
    auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("dashboardToolbar"));
    EXPECT_TRUE(rootView->showsFlow());
    EXPECT_EQ(pageName(), QStringLiteral("welcomePage"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Vantorel"));
    EXPECT_FALSE(toolbar->isVisible());
    // The dashboard's menu bar stays out of the flow.
    EXPECT_FALSE(window->menuBar()->isVisible());

    // A page of the dashboard asked for from elsewhere shows the dashboard; the flow waits.
    button("primaryButton")->click();
    settle();
    app->model.navigate(Destination::reminders);
    settle();
    EXPECT_FALSE(rootView->showsFlow());
    EXPECT_EQ(rootView->flow(), nullptr);
    EXPECT_TRUE(rootView->dashboard()->isVisible());
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(window->menuBar()->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Reminders"));

    // The next launch shows the flow again, on the stored page.
    window.reset();
    launch();
    open();
    EXPECT_EQ(pageName(), QStringLiteral("connectionsPage"));

    // Finished: the dashboard, at once and at every later launch.
    button("secondaryButton")->click();
    settle();
    EXPECT_EQ(pageName(), QStringLiteral("<dashboard>"));
    window.reset();
    launch();
    open();
    EXPECT_EQ(pageName(), QStringLiteral("<dashboard>"));

    // "Show setup guide…" brings the flow back over the open dashboard, on its first page.
    app->model.setDashboardVisibleDuringSetup(false);
    app->model.onboarding().restart();
    settle();
    EXPECT_EQ(pageName(), QStringLiteral("welcomePage"));
    EXPECT_FALSE(window->findChild<QToolBar*>(QStringLiteral("dashboardToolbar"))->isVisible());
    EXPECT_FALSE(window->menuBar()->isVisible());
}

TEST_F(Frame, TheSoundPreviewStopsOnEveryPageChangeAndWhenTheFlowGoes)
{
    defaults.setInteger(stepKey, 2);
    open();
    auto rows = pageAs<SoundPage>()->findChildren<QPushButton*>(QStringLiteral("soundRow"));
    ASSERT_FALSE(rows.isEmpty());
    rows[1]->click();
    AlertSoundPreview& preview = flow().soundPreview();
    ASSERT_TRUE(preview.isPlaying());
    QPointer<FakeSoundOutput> first = device.last();
    ASSERT_TRUE(first);

    button("primaryButton")->click();
    settle();
    EXPECT_FALSE(preview.isPlaying());
    EXPECT_TRUE(silenced(first));

    // Back on the sound page a new preview plays; the late end of the first, stopped one changes
    // nothing of it.
    button("backButton")->click();
    settle();
    pageAs<SoundPage>()->findChildren<QPushButton*>(QStringLiteral("soundRow"))[0]->click();
    ASSERT_TRUE(preview.isPlaying());
    FakeSoundOutput* second = device.last();
    ASSERT_NE(second, first.data());
    clock().advance(1);
    settle();
    if (first) first->failDecoding();
    settle();
    EXPECT_TRUE(preview.isPlaying());
    EXPECT_FALSE(preview.failed());
    EXPECT_FALSE(page()->findChild<QLabel*>(QStringLiteral("soundFailed"))->isVisible());

    // Skipping the flow takes it away, and the sound with it.
    button("secondaryButton")->click();
    settle();
    EXPECT_EQ(rootView->flow(), nullptr);
    EXPECT_TRUE(silenced(second));
}

TEST_F(Frame, ClosingTheWindowStopsTheSoundPreview)
{
    defaults.setInteger(stepKey, 2);
    open();
    pageAs<SoundPage>()->findChildren<QPushButton*>(QStringLiteral("soundRow"))[0]->click();
    ASSERT_TRUE(flow().soundPreview().isPlaying());
    window->close();
    settle();
    EXPECT_FALSE(flow().soundPreview().isPlaying());
    EXPECT_TRUE(silenced(device.last()));
}

} // namespace
} // namespace vantorel::test
