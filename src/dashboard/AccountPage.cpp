/*
 * Builds every row of the Account page once, for all account states, and lets rebuild() show, hide
 * and relabel them from what the CloudAccount reports. Rows, dividers and the delete button carry
 * object names, and rebuild() finds them by those names, so renaming one in the constructor must
 * be matched there. Each account signal and the dashboard state's message-place signal re-run
 * rebuild(). Presses that start account work go through pressed(), which afterwards tells
 * DashboardState that this page asked, so the account's error is shown here. Applying preferences
 * and deleting the account run as coroutines whose tasks are not awaited.
 */
#include "dashboard/AccountPage.h"

#include "app/AppModel.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/SwitchedOffSet.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "sources/CloudAccount.h"
#include "ui/Heading.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

const QColor blue(0x00, 0x7a, 0xff);
const QColor teal(0x30, 0xb0, 0xc7);
const QColor gray(0x8e, 0x8e, 0x93);

using KitLook::plainLabel;

// Reads the first application of the account's preferences through: every later change of the
// preferences is a new call.
QCoro::Task<> applyRun(AccountPage* page, AppModel* model, DashboardState* state, CloudAccount* account,
    const UserDefaults* defaults)
{
    // After the await the page may be gone; this check is how the coroutine knows that state,
    // model and defaults, which must outlive the page, can still be used.
    QPointer<AccountPage> self(page);
    co_await account->applyAccountPreferences();
    if (!self) co_return;
    // The website's choice of cloud calendars, for the Calendars page's switches.
    state->setExcludedCloud(SwitchedOffSet::read(*defaults, UserSettings::excludedCloudCalendars));
    // The new lead times reach the upcoming list now, not at the next second.
    model->tick();
}

QCoro::Task<> deleteRun(CloudAccount* account)
{
    // Holds nothing of the page, so the request does not depend on the page still existing.
    QPointer<CloudAccount> self(account);
    if (self) co_await account->deleteAccount();
}

} // namespace

AccountPage::AccountPage(
    AppModel& model, DashboardState& state, CloudAccount& account, const UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_state(state)
    , m_account(account)
    , m_defaults(defaults)
    , m_error(plainLabel(QString(), KitLook::TextStyle::callout, this))
{
    setObjectName(QStringLiteral("accountPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(24);
    auto* sectionWidget = new QWidget(this);
    auto* section = new QVBoxLayout(sectionWidget);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(8);
    section->addWidget(new Heading(QStringLiteral("Account"), KitLook::TextStyle::title3, sectionWidget));

    // row() and the divider lambda parent their widgets to m_group, so it must exist before any of
    // them is made.
    m_group = new InsetGroup(sectionWidget);
    m_group->setObjectName(QStringLiteral("accountGroup"));
    // Dividers are named so that rebuild() can hide them along with the rows they separate.
    auto divider = [this](const QString& name) {
        auto* line = new RowDivider(m_group);
        line->setObjectName(name);
        m_group->addRow(line);
    };
    // Signed in.
    auto* signOut = pill(QStringLiteral("signOutButton"), QStringLiteral("Sign Out"));
    // Going through pressed() places the account's answer to this press on this page.
    connect(signOut, &QPushButton::clicked, this, [this] { pressed([this] { m_account.signOut(); }); });
    m_group->addRow(row(QStringLiteral("signedInRow"), QStringLiteral("person.crop.circle.fill"), blue, QString(),
        std::nullopt, signOut));
    divider(QStringLiteral("signedInDivider1"));
    auto* apply = pill(QStringLiteral("applyButton"), QStringLiteral("Apply"));
    // The returned task is dropped; applyRun guards itself against the page going away.
    connect(apply, &QPushButton::clicked, this, [this] { pressed([this] { [[maybe_unused]] auto task = applyPreferences(); }); });
    m_group->addRow(row(QStringLiteral("preferencesRow"), QStringLiteral("arrow.down.circle.fill"), teal,
        QStringLiteral("Apply website preferences"), std::nullopt, apply));
    divider(QStringLiteral("signedInDivider2"));
    auto* verify = pill(QStringLiteral("verifyButton"), QStringLiteral("Verify"));
    // Verify starts a fresh sign-in, the same call that the signed-out Sign In button makes.
    connect(verify, &QPushButton::clicked, this, [this] { pressed([this] { m_account.signIn(); }); });
    m_group->addRow(row(QStringLiteral("verifyRow"), QStringLiteral("checkmark.shield.fill"), gray,
        QStringLiteral("Verify sign-in"), QStringLiteral("Sign in again in your browser."), verify));
    divider(QStringLiteral("signedInDivider3"));
    // A flat button rather than a pill, so it fills the row's whole width instead of sitting at
    // its end.
    auto* remove = new QPushButton(QStringLiteral("Delete Account\u2026"), m_group);
    remove->setObjectName(QStringLiteral("deleteAccountButton"));
    remove->setFlat(true);
    remove->setAutoDefault(false);
    remove->setMinimumHeight(44);
    remove->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Red text across the row's whole width, clickable all over; faded while disabled.
    remove->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 14px; border: none; "
                                         "background: transparent; }"));
    KitLook::makeDestructive(remove, QPalette::ButtonText);
    // A confirmation dialog comes first; pressed() is reached only if the user confirms.
    connect(remove, &QPushButton::clicked, this, &AccountPage::askToDeleteAccount);
    m_group->addRow(remove);
    // Signed out.
    auto* signIn = pill(QStringLiteral("signInButton"), QStringLiteral("Sign In"));
    connect(signIn, &QPushButton::clicked, this, [this] { pressed([this] { m_account.signIn(); }); });
    m_group->addRow(row(QStringLiteral("signInRow"), QStringLiteral("person.crop.circle.badge.plus"), blue,
        QStringLiteral("Sign in"), std::nullopt, signIn));
    // A browser sign-in under way, in both states.
    divider(QStringLiteral("pendingDivider"));
    auto* cancel = pill(QStringLiteral("cancelSignInButton"), QStringLiteral("Cancel"));
    // Not wrapped in pressed(): cancelling does not change where account messages are shown.
    connect(cancel, &QPushButton::clicked, this, [this] { m_account.cancelSignIn(); });
    m_group->addRow(row(QStringLiteral("pendingRow"), QStringLiteral("safari.fill"), blue,
        QStringLiteral("Finish signing in in your browser"), std::nullopt, cancel));
    section->addWidget(m_group);

    m_error->setObjectName(QStringLiteral("accountError"));
    KitLook::makeDestructive(m_error);
    section->addWidget(m_error);
    m_note = plainLabel(
        QStringLiteral("Sign in with Apple, Google or Microsoft in your browser."), KitLook::TextStyle::caption, sectionWidget);
    m_note->setObjectName(QStringLiteral("accountNote"));
    KitLook::makeSecondary(m_note);
    section->addWidget(m_note);
    page->addWidget(sectionWidget);
    page->addStretch(1);

    // Any change the account publishes rebuilds the page. rebuild() sets every row's visibility
    // and text each time, so the order of these signals does not matter.
    for (auto signal : { &CloudAccount::userIDChanged, &CloudAccount::emailChanged, &CloudAccount::errorChanged,
             &CloudAccount::loadingChanged, &CloudAccount::signInPendingChanged, &CloudAccount::preferenceStatusChanged,
             &CloudAccount::cloudProvidersChanged, &CloudAccount::calendarsChanged })
        connect(&account, signal, this, &AccountPage::rebuild);
    connect(&state, &DashboardState::accountMessagePlaceChanged, this, &AccountPage::rebuild);
    // Brings the rows from their built state to the account's current one.
    rebuild();
}

AccountPage::~AccountPage()
{
    // Deletes a confirmation dialog that is still open. Once the dialog closes, WA_DeleteOnClose
    // deletes it and the QPointer reads null, so a closed dialog is never deleted twice.
    if (m_deletion) delete m_deletion.data();
}

QPushButton* AccountPage::pill(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    // Auto-default is off, so keyboard focus on the pill does not make it the default button.
    button->setAutoDefault(false);
    PillButton::apply(button);
    return button;
}

SetupRow* AccountPage::row(const QString& name, const QString& symbol, const QColor& color, const QString& title,
    const std::optional<QString>& subtitle, QPushButton* button)
{
    auto* r = new SetupRow(symbol, color, title, subtitle, true, button, m_group);
    r->setObjectName(name);
    return r;
}

std::optional<QString> AccountPage::calendarPromise() const
{
    // Empty when the account lists none of these providers; callers then fall back to the wording
    // about alert settings.
    const QStringList names = m_account.providerNames(QStringLiteral("Google"), QStringLiteral("Outlook"));
    if (names.isEmpty()) return std::nullopt;
    return CloudAccount::prose(names, QStringLiteral("and"));
}

void AccountPage::rebuild()
{
    // Runs on every signal. Each widget it touches was made once by the constructor and is found
    // here by its object name.
    const bool signedIn = m_account.userID().has_value();
    const bool loading = m_account.loading();
    const bool pending = m_account.signInPending();
    const auto promise = calendarPromise();
    auto find = [this](const char* name) { return m_group->findChild<QWidget*>(QString::fromLatin1(name)); };
    auto setRow = [&](const char* name, bool shown) -> SetupRow* {
        // Each name passed here must be one that the constructor gave to a SetupRow.
        auto* r = static_cast<SetupRow*>(find(name));
        r->setVisible(shown);
        return r;
    };

    SetupRow* who = setRow("signedInRow", signedIn);
    // Without an email, the row's title falls back to "Signed in".
    who->setTitle(m_account.email().value_or(QStringLiteral("Signed in")));
    // With Google and Outlook connected, this reads "Connects Google and Outlook calendars."
    who->setSubtitle(promise ? QStringLiteral("Connects ") + *promise + QStringLiteral(" calendars.")
                             : QStringLiteral("Syncs alert settings you save on the website."));
    SetupRow* preferences = setRow("preferencesRow", signedIn);
    preferences->setSubtitle(m_account.preferenceStatus().value_or(DashboardTexts::preferencesExplanation));
    SetupRow* verify = setRow("verifyRow", signedIn);
    // trailing() is the Verify pill handed to row(). It is disabled while the account is loading,
    // as the Delete button is below.
    verify->trailing()->setEnabled(!loading);
    for (const char* name : { "signedInDivider1", "signedInDivider2", "signedInDivider3" })
        find(name)->setVisible(signedIn);
    QWidget* remove = find("deleteAccountButton");
    remove->setVisible(signedIn);
    remove->setEnabled(!loading);

    // Without a configured web service signing in can only fail: the row says so up front, and
    // neither the button nor the note below offers it.
    const bool configured = m_account.configured();
    SetupRow* signIn = setRow("signInRow", !signedIn);
    // An unconfigured service takes precedence over any provider promise in the subtitle.
    signIn->setSubtitle(!configured ? DashboardTexts::signInNeedsService
            : promise             ? QStringLiteral("Optional. Connects your ") + *promise + QStringLiteral(" calendars.")
                                  : QStringLiteral("Optional. Syncs alert settings you save on the website."));
    auto* signInButton = static_cast<QPushButton*>(signIn->trailing());
    // The button's label and its enabled state both follow loading, so one press cannot start a
    // second sign-in while the first is loading.
    signInButton->setText(loading ? QStringLiteral("Signing In\u2026") : QStringLiteral("Sign In"));
    signInButton->setEnabled(configured && !loading);
    m_note->setVisible(configured);

    // The pending row ignores signedIn, so it can appear under the signed-in rows or under the
    // Sign In row.
    find("pendingDivider")->setVisible(pending);
    setRow("pendingRow", pending);

    // The answer to a press on another page is said there.
    const auto error = m_state.showsAccountMessage(Destination::account) ? m_account.error() : std::nullopt;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void AccountPage::pressed(const std::function<void()>& work)
{
    work();
    // After the work: a message it says at once is placed here as well as a later one.
    m_state.accountPressed(Destination::account);
}

QCoro::Task<> AccountPage::applyPreferences()
{
    return applyRun(this, &m_model, &m_state, &m_account, &m_defaults);
}

void AccountPage::askToDeleteAccount()
{
    // Only one confirmation dialog at a time; pressing again while one is open does nothing.
    if (m_deletion) return;
    auto* dialog = new QMessageBox(this);
    dialog->setObjectName(QStringLiteral("deleteAccountDialog"));
    // The dialog is window-modal and shown with open(), so this method returns at once and the
    // choice arrives through finished.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setWindowTitle(QStringLiteral("Delete your account and connected calendar data?"));
    dialog->setText(QStringLiteral("Delete your account and connected calendar data?"));
    dialog->setInformativeText(DashboardTexts::deletionMessage);
    auto* confirm = dialog->addButton(QStringLiteral("Delete account"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirmDeleteAccountButton"));
    auto* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDeleteAccountButton"));
    // Cancel answers both Return and Escape, so deleting needs an explicit click on the
    // destructive button.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    m_deletion = dialog;
    // Either choice closes the dialog. The account itself refuses when, meanwhile, nobody is
    // signed in any more or a sign-in has started.
    connect(dialog, &QDialog::finished, this, [this, dialog, confirm] {
        // Cleared first, so a later press can open a new dialog.
        m_deletion = nullptr;
        if (dialog->clickedButton() == confirm)
            pressed([this] { [[maybe_unused]] auto task = deleteRun(&m_account); });
    });
    dialog->open();
}

} // namespace vantorel
