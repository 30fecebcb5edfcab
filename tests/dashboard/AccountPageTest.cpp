/*
 * Tests the dashboard's Account page and the account-error line it shares with the Calendars page.
 * They drive the fixture's web-service replies, identity user and browser, then read the page back
 * through its widgets' object names. page() queues the providers reply, opens the window and
 * selects the Account destination. shownRows() flattens the visible rows into strings that each
 * test compares with a table of expected rows. Between the table's states, the first test tears
 * the window and app down and clears the fixture's replies and browser, so each state starts from
 * a fresh launch.
 */
#include "CloudDashboardFixture.h"

#include "app/AppModel.h"
#include "dashboard/DashboardTexts.h"
#include "sources/AlertRuleStore.h"
#include "support/TestPrinters.h"
#include "ui/IconTile.h"
#include "ui/SetupRow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Adds to CloudDashboardFixture helpers that open the Account page and read its rows, buttons and
// error lines by object name.
class AccountPageTest : public CloudDashboardFixture {
protected:
    // The page after the account has read `providers` from the web service.
    AccountPage& page(const QByteArray& providers = "[]")
    {
        // The providers reply is registered before the window opens, so a providers request made
        // during the launch finds it. `providers` is spliced in raw, so it must be a JSON array.
        server.reply("GET", "/v1/calendar/providers", Reply::json(200, R"({"providers":)" + providers + "}"));
        openWindow();
        dashboard().setSelection(Destination::account);
        // Lets queued events run so that the selected page is built and shown before it is
        // returned.
        QApplication::processEvents();
        return *accountPage();
    }

    // The rows shown, in order, as "name: title | subtitle | button [enabled]".
    QStringList shownRows()
    {
        // Children are visited in their creation order, which is the order the rows were added.
        // Hidden rows are skipped, so only what the user can see is compared.
        QStringList out;
        const auto* rows = accountPage()->findChild<QWidget*>(QStringLiteral("accountGroup"));
        for (QObject* child : rows->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget->isHidden()) continue;
            // A SetupRow has its trailing widget read as a button. A row with no subtitle shows
            // "-", and a disabled button adds " [disabled]".
            if (auto* row = qobject_cast<SetupRow*>(widget)) {
                auto* button = qobject_cast<QPushButton*>(row->trailing());
                out << QStringLiteral("%1: %2 | %3 | %4%5")
                           .arg(row->objectName(), row->title(), row->subtitle().value_or(QStringLiteral("-")),
                               button->text(), button->isEnabled() ? QString() : QStringLiteral(" [disabled]"));
            } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
                out << QStringLiteral("%1: %2%3").arg(
                    button->objectName(), button->text(), button->isEnabled() ? QString() : QStringLiteral(" [disabled]"));
            }
        }
        return out;
    }

    QString errorLine()
    {
        auto* label = accountPage()->findChild<QLabel*>(QStringLiteral("accountError"));
        // A hidden label reads as empty even if it still holds an older message, which matches
        // what the user sees.
        return label->isHidden() ? QString() : label->text();
    }

    // Finds the button anywhere under the Account page; it is null if no child has that name.
    QPushButton* button(const char* name) { return accountPage()->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // The red line under the Calendars page's cloud section, as errorLine() reads the Account page's.
    QString calendarsErrorLine()
    {
        // The Calendars page's label uses the same object name, "accountError", so it is looked up
        // under "calendarsPage".
        auto* label = named<QWidget>(&dashboard(), "calendarsPage")->findChild<QLabel*>(QStringLiteral("accountError"));
        return label->isHidden() ? QString() : label->text();
    }
};

// Every account state is tried with every providers offer, which is 6 × 4 = 24 fresh launches.
// Each launch compares the shown rows, the error line and the fixed note.
TEST_F(AccountPageTest, RowsFollowTheAccountsStateAndItsProviders)
{
    // Templates for the rows. %1 is filled with a providers phrase and %2 with the signed-in
    // title.
    const QString signedOut = QStringLiteral("signInRow: Sign in | Optional. %1 | Sign In");
    const QString signingIn = QStringLiteral("signInRow: Sign in | Optional. %1 | Signing In\u2026 [disabled]");
    const QString pending = QStringLiteral("pendingRow: Finish signing in in your browser | - | Cancel");
    const QString who = QStringLiteral("signedInRow: %2 | %1 | Sign Out");
    const QString preferences = QStringLiteral("preferencesRow: Apply website preferences | ")
        + DashboardTexts::preferencesExplanation + QStringLiteral(" | Apply");
    const QString verify = QStringLiteral("verifyRow: Verify sign-in | Sign in again in your browser. | Verify");
    const QString remove = QStringLiteral("deleteAccountButton: Delete Account\u2026");

    // The six account states the table below drives the page into.
    enum class State { signedOut, signingIn, browserFails, signedInWithEmail, signedInWithoutEmail, verifying };
    const struct {
        const char* what;
        State state;
        QStringList rows; // %1: the provider sentence; %2: the signed-in title
        QString error;
    } states[] = {
        { "signed out", State::signedOut, { signedOut }, {} },
        { "signing in", State::signingIn, { signingIn, pending }, {} },
        { "the browser does not open", State::browserFails, { signedOut },
            QStringLiteral("Couldn\u2019t open your browser. Try again after choosing a default browser.") },
        { "signed in with an e-mail address", State::signedInWithEmail, { who, preferences, verify, remove }, {} },
        { "signed in without one", State::signedInWithoutEmail, { who, preferences, verify, remove }, {} },
        { "verifying a signed-in user", State::verifying,
            { who, preferences, verify + QStringLiteral(" [disabled]"), remove + QStringLiteral(" [disabled]"), pending },
            {} },
    };
    // Each offer has two phrases. Only the signInRow gets the signed-out phrase, which says
    // "your", and the rest get the signed-in one. With an empty providers list both phrases are
    // the same website-settings sentence.
    const struct {
        const char* providers;
        const char* signedOutPhrase;
        const char* signedInPhrase;
    } offers[] = {
        { "[]", "Syncs alert settings you save on the website.", "Syncs alert settings you save on the website." },
        { R"(["google"])", "Connects your Google calendars.", "Connects Google calendars." },
        { R"(["microsoft"])", "Connects your Outlook calendars.", "Connects Outlook calendars." },
        { R"(["microsoft","google"])", "Connects your Google and Outlook calendars.",
            "Connects Google and Outlook calendars." },
    };
    for (const auto& offer : offers) {
        for (const auto& s : states) {
            SCOPED_TRACE(std::string(s.what) + " with " + offer.providers);
            // The user is signed in for these three states, and only signedInWithoutEmail has no
            // e-mail address.
            const bool signedIn = s.state == State::signedInWithEmail || s.state == State::signedInWithoutEmail
                || s.state == State::verifying;
            identity.setUser(signedIn ? std::optional(IdentityUser { QStringLiteral("uid-1"),
                                 s.state == State::signedInWithoutEmail ? std::nullopt
                                                                        : std::optional(QStringLiteral("ada@example.org")) })
                                      : std::nullopt);
            // For the failing state the fixture's browser refuses to open. The wait below still
            // expects one entry, so an attempt is recorded even when opening fails.
            browserOpens = s.state != State::browserFails;
            page(offer.providers);
            if (s.state == State::signingIn || s.state == State::browserFails) button("signInButton")->click();
            if (s.state == State::verifying) button("verifyButton")->click();
            // Pressing Sign In or Verify must hand exactly one address to the browser, and the
            // other states must hand none.
            ASSERT_TRUE(until([&] { return browser.size() == (s.state == State::signingIn || s.state == State::browserFails
                                                                      || s.state == State::verifying
                                                                  ? 1
                                                                  : 0); }));
            QApplication::processEvents();
            QStringList expected;
            const QString title = s.state == State::signedInWithoutEmail ? QStringLiteral("Signed in")
                                                                          : QStringLiteral("ada@example.org");
            // "signedInRow" does not start with "signIn", because its fifth letter is "e". So only
            // the signed-out row takes the signed-out phrase.
            for (const QString& row : s.rows)
                expected << QString(row)
                                .replace(QStringLiteral("%1"),
                                    QString::fromUtf8(row.startsWith(u"signIn") ? offer.signedOutPhrase : offer.signedInPhrase))
                                .replace(QStringLiteral("%2"), title);
            EXPECT_EQ(shownRows(), expected);
            EXPECT_EQ(errorLine(), s.error);
            // The note beside the rows is the same in every state and for every offer.
            EXPECT_EQ(accountPage()->findChild<QLabel*>(QStringLiteral("accountNote"))->text(),
                QStringLiteral("Sign in with Apple, Google or Microsoft in your browser."));

            // Start again from a fresh launch for the next state.
            window.reset();
            // The fixture's queued replies are dropped and any held request is let go, so the next
            // launch starts without them. The empty events reply answers any refresh that is still
            // running.
            server.clearReplies();
            server.releaseHeld();
            server.reply("GET", "/v1/calendar/events", Reply::json(200, R"({"events":[],"calendars":[]})"));
            // The account is still used here, so cancelling the sign-in and finishing the
            // refreshes must come before app.reset() destroys it.
            app->account.cancelSignIn();
            finishRefreshes(app->model);
            app.reset();
            // Removes the stored providers setting, so the next launch starts from the next
            // offer's reply alone.
            defaults.remove(SettingsKeys::cloudCalendarProviders);
            browser.clear();
        }
    }
}

// While the browser sign-in is pending, Sign In is disabled. Cancelling must remove the pending
// row and enable Sign In again.
TEST_F(AccountPageTest, CancellingAPendingSignInRemovesItsRowAndFreesTheButtons)
{
    page(R"(["google"])");
    button("signInButton")->click();
    ASSERT_TRUE(until([&] { return !browser.isEmpty(); }));
    EXPECT_FALSE(button("signInButton")->isEnabled());
    button("cancelSignInButton")->click();
    QApplication::processEvents();
    EXPECT_EQ(shownRows(), QStringList { "signInRow: Sign in | Optional. Connects your Google calendars. | Sign In" });
    EXPECT_TRUE(button("signInButton")->isEnabled());
    EXPECT_FALSE(app->account.signInPending());
}

// The first sign-out fails with a keyring error that is shown while the user stays signed in. An
// empty expected then lets the second sign-out succeed, and the error line clears.
TEST_F(AccountPageTest, SignOutReturnsToTheSignedOutRowsAndAFailureIsShown)
{
    identity.setUser(IdentityUser { QStringLiteral("uid-1"), QStringLiteral("ada@example.org") });
    page();
    identity.signOutResult = std::unexpected(
        IdentityError { .kind = IdentityError::Kind::keyringUnavailable, .message = QStringLiteral("The keyring is locked.") });
    button("signOutButton")->click();
    QApplication::processEvents();
    EXPECT_EQ(errorLine(), QStringLiteral("The keyring is locked."));
    EXPECT_TRUE(app->account.signedIn());
    identity.signOutResult = {};
    button("signOutButton")->click();
    QApplication::processEvents();
    EXPECT_FALSE(app->account.signedIn());
    EXPECT_EQ(shownRows(), QStringList { "signInRow: Sign in | Optional. Syncs alert settings you save on the website. | Sign In" });
    EXPECT_EQ(errorLine(), QString());
}

// Apply fetches the account settings and writes them at once to the dashboard's calendar switches
// and to the model's alert rules.
TEST_F(AccountPageTest, ApplyingTheWebsitesPreferencesReachesTheSwitchesAndTheRulesAtOnce)
{
    identity.setUser(IdentityUser { QStringLiteral("uid-1"), std::nullopt });
    server.reply("GET", "/v1/calendar/events",
        Reply::json(200, R"({"events":[],"calendars":[{"id":"a","name":"Work","provider":"google"},)"
                         R"({"id":"b","name":"Home","provider":"google"}]})"));
    page();
    ASSERT_TRUE(until([&] { return app->account.calendars().size() == 2; }));
    dashboard().state().setExcludedCloud({ QStringLiteral("stale") });
    // The reply is held so that the page can be inspected while Apply is still waiting for it.
    server.reply("GET", "/v1/account",
        Reply::json(200, R"({"settings":{"leadMinutes":[10,2],"soundEnabled":false,"selectedCalendars":["a"]}})").held());
    QSignalSpy ticks(&app->model, &AppModel::ticked);
    button("applyButton")->click();
    ASSERT_TRUE(until([&] { return server.heldCount() == 1; }));
    EXPECT_TRUE(button("applyButton")->isEnabled()) << "Apply stays enabled while it runs";
    // The stale exclusion set earlier is still there, so nothing is applied before the answer
    // arrives.
    EXPECT_EQ(dashboard().state().excludedCloud(), QSet<QString> { QStringLiteral("stale") }) << "reloaded before the answer";
    const qsizetype before = ticks.size();
    server.releaseHeld();
    // The dashboard follows the stored switches as soon as they are written; the page's own
    // work ends with the rules and a tick. (The model's own second can tick first on a busy
    // machine, so the wait is for the rules too.)
    ASSERT_TRUE(until([&] {
        // Lead minutes of [10, 2] come back sorted as {2, 10}. Waiting on both the tick and the
        // rules keeps a tick from the model's own timer from ending the wait too early.
        return ticks.size() > before && app->model.rules().value().leadMinutes == QList<qint64> { 2, 10 };
    }));
    // Only calendar "a" was selected out of "a" and "b", so "b" is the one excluded and the stale
    // entry is gone.
    EXPECT_EQ(dashboard().state().excludedCloud(), QSet<QString> { QStringLiteral("b") });
    auto* preferences = accountPage()->findChild<SetupRow*>(QStringLiteral("preferencesRow"));
    EXPECT_EQ(preferences->subtitle(),
        QStringLiteral("Account timing, sound and calendar selection applied. Work hours remain local to this computer."));

    // A failure is the account's message under the section. The refresh that followed the first
    // application ends first: a successful refresh clears the account's message.
    QCoro::waitFor(app->account.refresh());
    finishRefreshes(app->model);
    // A 503 with message "Busy" must show on the page, with "Account preferences could not be
    // applied: " in front.
    server.reply("GET", "/v1/account", Reply::json(503, R"({"message":"Busy"})"));
    button("applyButton")->click();
    EXPECT_TRUE(until([&] { return errorLine() == QStringLiteral("Account preferences could not be applied: Busy"); }));
}

// Deletion opens a window-modal dialog. Only a confirmation with a user still signed in sends the
// browser to the deletion address carrying that user's id.
TEST_F(AccountPageTest, DeletionIsHandedToTheBrowserOnlyWhenConfirmedForTheSignedInUser)
{
    identity.setUser(IdentityUser { QStringLiteral("uid-1"), QStringLiteral("ada@example.org") });
    page();
    struct Case {
        const char* what;
        const char* choice;
        std::function<void()> meanwhile;
        bool handedOver;
    };
    const Case cases[] = {
        { "cancel", "cancelDeleteAccountButton", {}, false },
        { "delete", "confirmDeleteAccountButton", {}, true },
        { "signed out while the dialog was open", "confirmDeleteAccountButton",
            [&] {
                identity.setUser(std::nullopt);
                ASSERT_TRUE(until([&] { return !app->account.signedIn(); }));
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Signs the user back in for any case that runs after one that signed out, so each case
        // opens the dialog for a signed-in user.
        if (!app->account.signedIn()) identity.setUser(IdentityUser { QStringLiteral("uid-1"), QStringLiteral("ada@example.org") });
        QApplication::processEvents();
        // A refresh that the sign-in started would clear the account's message when it ends.
        finishRefreshes(app->model);
        browser.clear();
        button("deleteAccountButton")->click();
        QMessageBox* dialog = deletionDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->text(), QStringLiteral("Delete your account and connected calendar data?"));
        EXPECT_EQ(dialog->informativeText(), DashboardTexts::deletionMessage);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        // Runs while the dialog is still open. In the third case it signs the user out before
        // Confirm is pressed.
        if (c.meanwhile) c.meanwhile();
        dialog->findChild<QPushButton*>(QString::fromLatin1(c.choice))->click();
        QApplication::processEvents();
        EXPECT_EQ(deletionDialog(), nullptr);
        if (c.handedOver) {
            ASSERT_TRUE(until([&] { return !browser.isEmpty(); }));
            EXPECT_EQ(browser, QStringList { "https://www.example.invalid/account?action=delete&account=uid-1" });
            EXPECT_TRUE(until([&] {
                return errorLine()
                    == QStringLiteral("Finish account deletion in your browser. You\u2019ll verify your identity before "
                                      "anything is deleted.");
            }));
        } else {
            // Allows a short time for any queued hand-over to reach the browser before checking
            // that none did.
            QTest::qWait(20);
            EXPECT_TRUE(browser.isEmpty());
        }
    }
}

// A failed sign-in is said beside the button that was pressed, on its page only; a message the
// account gives of its own accord, with no press of the dashboard's, on both pages.
TEST_F(AccountPageTest, AnAccountErrorIsShownOnThePageOfItsPressOnly)
{
    // The browser is made to fail, so every sign-in below produces the same failure message, which
    // lets the test look only at where that message is shown.
    const QString failure = QStringLiteral("Couldn\u2019t open your browser. Try again after choosing a default browser.");
    browserOpens = false;
    page(R"(["google"])");
    auto* calendarsSignIn = named<QWidget>(&dashboard(), "calendarsPage")->findChild<QPushButton*>(QStringLiteral("accountButton"));
    ASSERT_NE(calendarsSignIn, nullptr);
    const struct {
        const char* press;
        std::function<void()> act;
        QString onAccount;
        QString onCalendars;
    } presses[] = {
        { "Sign In on the Account page", [&] { button("signInButton")->click(); }, failure, QString() },
        { "Sign In on the Calendars page", [&] { calendarsSignIn->click(); }, QString(), failure },
        { "Sign In on the Account page again", [&] { button("signInButton")->click(); }, failure, QString() },
        { "a sign-in started by no press of a page", [&] { app->account.signIn(); }, failure, failure },
    };
    // Each press must make one browser attempt and finish loading. The failure then shows on the
    // pressed page only, or on both pages when the sign-in came from no press.
    for (const auto& p : presses) {
        SCOPED_TRACE(p.press);
        browser.clear();
        p.act();
        ASSERT_TRUE(until([&] { return browser.size() == 1 && !app->account.loading(); }));
        QApplication::processEvents();
        EXPECT_EQ(app->account.error(), failure);
        EXPECT_EQ(errorLine(), p.onAccount);
        EXPECT_EQ(calendarsErrorLine(), p.onCalendars);
    }
}

// Without a configured web service signing in can only fail: the row says why up front, the
// button cannot be pressed and the note does not offer a browser sign-in.
TEST_F(AccountPageTest, ABuildWithoutTheWebServiceSaysSoBesideTheDisabledSignIn)
{
    // With no web service configured, the sign-in row gives the reason and its button is disabled.
    // The note is hidden, and nothing reaches the browser.
    accountEnvironment->cloudConfigured = false;
    page();
    EXPECT_EQ(shownRows(),
        QStringList { QStringLiteral(
            "signInRow: Sign in | This copy of Vantorel was built without an account service. | Sign In [disabled]") });
    EXPECT_TRUE(accountPage()->findChild<QLabel*>(QStringLiteral("accountNote"))->isHidden());
    EXPECT_EQ(errorLine(), QString());
    EXPECT_TRUE(browser.isEmpty());
}

} // namespace
} // namespace vantorel::test
