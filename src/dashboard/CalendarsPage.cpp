/*
 * Builds the calendars page: the access view on top, then a cloud section, then an error line and
 * a closing note. The cloud section is rebuilt from scratch whenever the account's providers,
 * calendars or user change. Each rebuild empties the lookup maps and pointers, then fills the maps
 * with one switch and one timing control per cloud calendar, keyed by calendar id. Switch
 * positions follow the dashboard state's excluded set, and a click writes that set to the user
 * defaults and starts a calendar refresh. The error line shows the account's error when this page
 * may show it, and otherwise any failure from opening the account page.
 */
#include "dashboard/CalendarsPage.h"

#include "app/AppModel.h"
#include "app/OpeningFailures.h"
#include "dashboard/CalendarAccessView.h"
#include "dashboard/CalendarSwitchRow.h"
#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/DashboardState.h"
#include "dashboard/InternetAccountsHint.h"
#include "dashboard/RefreshCalendarsButton.h"
#include "dashboard/SwitchedOffSet.h"
#include "dashboard/TileColors.h"
#include "platform/SettingsKeys.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "sources/AppConfiguration.h"
#include "sources/CloudAccount.h"
#include "ui/Heading.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

QString webHost()
{
    // The host of the web address built with an empty path, or an empty string when there is none.
    return AppConfiguration::webURL(QString()).host().value_or(QString());
}

} // namespace

CalendarsPage::CalendarsPage(AppModel& model, DashboardState& state, CalendarService& calendar, CloudAccount& account,
    UserDefaults& defaults, UrlOpener* opener, FileChooser* files, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_state(state)
    , m_calendar(calendar)
    , m_account(account)
    , m_defaults(defaults)
    , m_opener(opener)
{
    setObjectName(QStringLiteral("calendarsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    column->addWidget(new CalendarAccessView(calendar, m_model, defaults, files, this));

    auto* cloudColumn = new QVBoxLayout;
    cloudColumn->setSpacing(8);
    // This layout holds only the current cloud section, so a rebuild can swap the section without
    // moving the error line below it.
    m_cloudLayout = new QVBoxLayout;
    m_cloudLayout->setContentsMargins(0, 0, 0, 0);
    cloudColumn->addLayout(m_cloudLayout);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("accountError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    KitLook::makeDestructive(m_error);
    cloudColumn->addWidget(m_error);
    column->addLayout(cloudColumn);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("calendarsNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    KitLook::setFont(m_note, KitLook::TextStyle::callout);
    KitLook::makeSecondary(m_note);
    column->addWidget(m_note);

    for (auto signal : { &CloudAccount::cloudProvidersChanged, &CloudAccount::calendarsChanged, &CloudAccount::userIDChanged })
        connect(&account, signal, this, &CalendarsPage::rebuildCloud);
    // Only the button follows a sign-in under way: an open alert-times popover stays.
    connect(&account, &CloudAccount::loadingChanged, this, [this] {
        // Loading disables the button only while signed out, where it reads Sign In; Manage is
        // never disabled here.
        if (m_accountButton && !m_account.signedIn()) m_accountButton->setEnabled(!m_account.loading());
    });
    connect(&account, &CloudAccount::errorChanged, this, &CalendarsPage::showAccountError);
    connect(&state, &DashboardState::excludedCloudChanged, this, &CalendarsPage::showCloudSwitches);
    connect(&state, &DashboardState::accountMessagePlaceChanged, this, &CalendarsPage::showAccountError);
    rebuildCloud();
    showAccountError();
}

QCheckBox* CalendarsPage::cloudSwitch(const QString& id) const
{
    // Null for an id with no row in the current section; every rebuild empties the maps.
    return m_switches.value(id);
}

CalendarTimingControl* CalendarsPage::cloudTiming(const QString& id) const
{
    return m_timings.value(id);
}

QString CalendarsPage::sectionHeading(const QStringList& names)
{
    // For example, {"Google", "Microsoft"} gives "Google & Microsoft".
    return names.join(QStringLiteral(" & "));
}

QString CalendarsPage::providerLabel(const QString& provider)
{
    // Each word with its first letter in upper case: "google" reads "Google".
    QString label = provider;
    bool start = true;
    // "google calendar" becomes "Google Calendar". Only a space restarts a word, so in "3d" the
    // digit ends the start and "d" stays lower case.
    for (QChar& c : label) {
        if (start && c.isLetter()) c = c.toUpper();
        start = c.isSpace();
    }
    return label;
}

void CalendarsPage::rebuildCloud()
{
    // The old section may hold the button whose click led here: it goes once that has returned.
    if (m_cloud) {
        m_cloud->hide();
        m_cloud->deleteLater();
    }
    // Cleared because their widgets go with the old box.
    m_hint = nullptr;
    m_accountRow = nullptr;
    m_accountButton = nullptr;
    m_switches.clear();
    m_timings.clear();

    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("cloudSection"));
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* group = new InsetGroup(box);
    // With no provider, the section shows a fixed heading and the internet-accounts hint in place
    // of sign-in and switches.
    const bool offered = !m_account.calendarProviders().isEmpty();
    if (!offered) {
        stack->addWidget(new Heading(QStringLiteral("Google & Outlook"), KitLook::TextStyle::title3, box));
        m_hint = new InternetAccountsHint(m_calendar);
        group->addRow(m_hint);
    } else {
        const QStringList names = m_account.providerNames(QStringLiteral("Google"), QStringLiteral("Microsoft"));
        auto* heading = new Heading(sectionHeading(names), KitLook::TextStyle::title3, box);
        heading->setObjectName(QStringLiteral("cloudHeading"));
        stack->addWidget(heading);

        const bool signedIn = m_account.signedIn();
        // The text and the action are chosen by the sign-in state at build time; a change of user
        // ID rebuilds the section.
        m_accountButton = new QPushButton(signedIn ? QStringLiteral("Manage") : QStringLiteral("Sign In"));
        m_accountButton->setObjectName(QStringLiteral("accountButton"));
        m_accountButton->setAutoDefault(false);
        PillButton::apply(m_accountButton);
        if (signedIn) {
            m_accountButton->setToolTip(QStringLiteral("Manage connected calendars on ") + webHost());
            connect(m_accountButton, &QPushButton::clicked, this, &CalendarsPage::manage);
        } else {
            m_accountButton->setEnabled(!m_account.loading());
            connect(m_accountButton, &QPushButton::clicked, this, [this] {
                m_account.signIn();
                // What the account answers this press is said here only.
                m_state.accountPressed(Destination::calendars);
            });
        }
        const QString subtitle = signedIn
            ? QStringLiteral("Connected through your Vantorel account. Disconnect providers there at any time.")
            : QStringLiteral("Sign in to connect your ") + CloudAccount::prose(names, QStringLiteral("and"))
                + QStringLiteral(" calendars directly.");
        m_accountRow = new SetupRow(QStringLiteral("cloud.fill"), TileColors::blue,
            sectionHeading(m_account.providerNames(QStringLiteral("Google Calendar"), QStringLiteral("Outlook"))),
            subtitle, true, m_accountButton);
        m_accountRow->setObjectName(QStringLiteral("cloudAccountRow"));
        group->addRow(m_accountRow);

        for (const CloudCalendar& c : m_account.calendars()) {
            // Each calendar row has a divider before it, which also separates the first calendar
            // from the account row.
            group->addRow(new RowDivider(14, nullptr));
            auto* timing = new CalendarTimingControl(c.id, c.name, &m_model.rules());
            auto* row = new CalendarSwitchRow(c.id, c.name, providerLabel(c.provider), timing,
                c.name + QStringLiteral(", ") + providerLabel(c.provider) + QStringLiteral(" calendar"));
            const QString id = c.id;
            // Each lambda keeps its own copy of the id. clicked fires only on user action, so
            // showCloudSwitches's setChecked never writes back.
            connect(row->toggle(), &QCheckBox::clicked, this, [this, id](bool on) { setCloudEnabled(id, on); });
            group->addRow(row);
            m_switches.insert(c.id, row->toggle());
            m_timings.insert(c.id, timing);
        }
    }
    stack->addWidget(group);
    m_cloud = box;
    m_cloudLayout->addWidget(box);
    // The new switches take their positions from the state at once.
    showCloudSwitches();

    // The note mentions the two-minute cloud refresh only when providers are offered.
    m_note->setText(QStringLiteral("Choose alert times, all-day behavior and filters in Settings. Calendar changes "
                                   "refresh automatically")
        + (offered ? QStringLiteral("; cloud calendars refresh every two minutes") : QString())
        + QStringLiteral(". Declined and cancelled meetings never alert."));
}

void CalendarsPage::showCloudSwitches()
{
    const QSet<QString>& off = m_state.excludedCloud();
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        // A calendar is on unless its id is in the excluded set.
        const bool on = !off.contains(it.key());
        if ((*it)->isChecked() != on) (*it)->setChecked(on);
    }
}

void CalendarsPage::setCloudEnabled(const QString& id, bool enabled)
{
    // Writes the change for this one id into the defaults; the set that write returns becomes the
    // state's excluded set.
    m_state.setExcludedCloud(SwitchedOffSet::write(m_defaults, UserSettings::excludedCloudCalendars, { id }, enabled));
    // Starts a calendar refresh so the switch takes effect.
    RefreshCalendarsButton::refresh(m_model);
}

void CalendarsPage::showAccountError()
{
    // The answer to a press on another page is said there.
    const std::optional<QString> accountError
        = m_state.showsAccountMessage(Destination::calendars) ? m_account.error() : std::nullopt;
    // The account's error takes precedence over an opening failure; with neither, the line is
    // hidden.
    const std::optional<QString> error = accountError ? accountError : m_openFailure;
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void CalendarsPage::manage()
{
    // Clears and hides any earlier opening failure before the new attempt.
    m_openFailure.reset();
    showAccountError();
    // Passes a guarded pointer because the page may be gone by the time the opening returns.
    openAccountPage(QPointer<CalendarsPage>(this));
}

QCoro::Task<> CalendarsPage::openAccountPage(QPointer<CalendarsPage> self)
{
    // Read before the first suspension, while the page is certain to exist.
    UrlOpener* opener = self->m_opener;
    if (!opener) co_return;
    const auto opened = co_await opener->open(AppConfiguration::webURL(QStringLiteral("account")));
    // After the await, a destroyed page or a successful opening ends the task; only a failure is
    // recorded and shown.
    if (!self || opened) co_return;
    self->m_openFailure = OpeningFailures::page(opened.error());
    self->showAccountError();
}

} // namespace vantorel
