/*
 * Builds the onboarding page where calendar access, a cloud account and single calendars are
 * switched on. Signals keep three areas current. The account slot is rebuilt when providers or
 * cloud calendars change. A collapsible list of per-calendar switches is updated in place from the
 * calendar service. An error line shows either the calendar error or the account error. Switch
 * states come from the stored set of excluded calendars, written one identifier at a time and
 * re-read whenever that setting changes, so this page and the dashboard stay in step. Each switch
 * also starts a model refresh.
 */
#include "onboarding/ConnectionsPage.h"

#include "app/AppModel.h"
#include "dashboard/CalendarPermissionRows.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/InternetAccountsHint.h"
#include "dashboard/SwitchedOffSet.h"
#include "onboarding/OnboardingColors.h"
#include "onboarding/OnboardingTexts.h"
#include "onboarding/PageHeader.h"
#include "onboarding/PageParts.h"
#include "platform/SettingsKeys.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "sources/AppConfiguration.h"
#include "sources/CalendarService.h"
#include "sources/CloudAccount.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"
#include "ui/Symbol.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// A calendar's check box: a name too long for the width it is given shows "…" in its middle rather
// than widen the page. Its text, and so its accessible name, stays whole.
class NameCheckBox : public QCheckBox {
public:
    explicit NameCheckBox(QWidget* parent)
        : QCheckBox(parent)
    {
        // A check box may not shrink below its whole text by default.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The size is measured as if the name were elided to twelve average characters. With a 7-pixel
    // average width, the label is cut to fit 84 pixels, so a long name cannot raise the page's
    // minimum width.
    QSize minimumSizeHint() const override
    {
        // Room for a few characters beside the box, whatever the name.
        constexpr int fewCharacters = 12;
        QStyleOptionButton option;
        initStyleOption(&option);
        const QFontMetrics metrics = fontMetrics();
        option.text = metrics.elidedText(text(), Qt::ElideMiddle, metrics.averageCharWidth() * fewCharacters);
        const QSize label = style()->itemTextRect(metrics, QRect(), Qt::TextShowMnemonic, false, option.text).size();
        return style()->sizeFromContents(QStyle::CT_CheckBox, &option, label, this);
    }

protected:
    // The text is elided only for drawing, to the contents rectangle the style gives at the
    // current width; `text()` keeps the full name.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QRect label = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
        option.text = fontMetrics().elidedText(text(), Qt::ElideMiddle, label.width());
        painter.drawControl(QStyle::CE_CheckBox, option);
    }
};

} // namespace

// The widgets are laid out top to bottom: icon, header, permissions and account group, an optional
// folder note, the calendar group, the error line and the privacy note. After that the signals are
// connected and each dynamic part is filled once.
ConnectionsPage::ConnectionsPage(AppModel& model, CalendarService& calendar, CloudAccount& account,
    DashboardState& state, UserDefaults& defaults, UrlOpener& opener, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_calendar(calendar)
    , m_account(account)
    , m_state(state)
    , m_opener(opener)
    , m_defaults(defaults)
    , m_group(new InsetGroup)
    , m_calendarsGroup(new InsetGroup)
    , m_error(PageParts::errorLine(QStringLiteral("connectionsError")))
{
    setObjectName(QStringLiteral("connectionsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new IconTile(QStringLiteral("calendar"), OnboardingColors::red, 56), 0, Qt::AlignHCenter);
    layout->addWidget(new PageHeader(QStringLiteral("Connect your calendars"),
        QStringLiteral("Choose what can alert you. You can change this anytime.")));

    m_group->setObjectName(QStringLiteral("connectionsGroup"));
    // A request's refresh may outlive the page; the model lives as long as the application.
    m_permissions = new CalendarPermissionRows(&calendar, [&model]() -> QCoro::Task<> { return model.refresh(); });
    m_group->addRow(m_permissions);
    m_group->addRow(new RowDivider);
    // The slot is an empty holder whose children `rebuildGroup` replaces, so the account row keeps
    // its place in the group across rebuilds.
    m_accountSlot = new QWidget;
    m_accountSlot->setObjectName(QStringLiteral("accountSlot"));
    auto* slot = new QVBoxLayout(m_accountSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    m_group->addRow(m_accountSlot);
    layout->addWidget(m_group);
    // The calendar row speaks of the calendar folder: this says where it is, and how it is read.
    if (const auto folder = calendar.calendarFolder()) {
        auto* where = KitLook::plainLabel(DashboardTexts::folderNote(DashboardTexts::shownFolder(*folder)),
            KitLook::TextStyle::caption, this);
        where->setObjectName(QStringLiteral("calendarFolderNote"));
        KitLook::makeSecondary(where);
        layout->addWidget(where);
    }
    m_calendarsGroup->setObjectName(QStringLiteral("calendarsGroup"));
    layout->addWidget(m_calendarsGroup);

    layout->addWidget(m_error);

    layout->addWidget(PageParts::lockNote(OnboardingTexts::connectionsPrivacy()), 0, Qt::AlignHCenter);

    connect(&calendar, &CalendarService::calendarsChanged, this, &ConnectionsPage::updateCalendars);
    connect(&calendar, &CalendarService::errorChanged, this, &ConnectionsPage::updateError);
    connect(&account, &CloudAccount::errorChanged, this, &ConnectionsPage::updateError);
    connect(&state, &DashboardState::accountMessagePlaceChanged, this, &ConnectionsPage::updateError);
    connect(&account, &CloudAccount::cloudProvidersChanged, this, &ConnectionsPage::rebuildGroup);
    connect(&account, &CloudAccount::calendarsChanged, this, &ConnectionsPage::rebuildGroup);
    connect(&account, &CloudAccount::userIDChanged, this, &ConnectionsPage::updateCloudRow);
    connect(&account, &CloudAccount::signInPendingChanged, this, &ConnectionsPage::updateCloudRow);
    connect(&account, &CloudAccount::loadingChanged, this, &ConnectionsPage::updateCloudRow);
    // Switches elsewhere (the dashboard's calendar list) show here at once.
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::excludedCalendars) updateSwitches();
    });
    // Each call fills its own area; `rebuildGroup` runs first so that the cloud row exists before
    // anything refers to it.
    rebuildGroup();
    updateCalendars();
    updateError();
}

// The states are tried in order: signed in wins over a pending sign-in, and the offer text applies
// only when neither holds.
QString ConnectionsPage::cloudSubtitle(const CloudAccount& account)
{
    if (account.signedIn()) return QStringLiteral("Connected through your Vantorel account.");
    if (account.signInPending()) return QStringLiteral("Finish signing in in your browser.");
    return QStringLiteral("Connect ")
        + CloudAccount::prose(account.providerNames(QStringLiteral("Google Calendar"), QStringLiteral("Outlook")),
            QStringLiteral("or"))
        + QStringLiteral(" directly.");
}

void ConnectionsPage::rebuildGroup()
{
    // Only direct children of the slot are deleted, which also takes them out of its layout. The
    // pointers are cleared next, so `updateCloudRow` does nothing while the slot holds the hint.
    qDeleteAll(m_accountSlot->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_cloudRow = nullptr;
    m_cloudButton = nullptr;
    m_hint = nullptr;
    if (!m_account.offersCloudCalendars()) {
        // No cloud calendars to connect here: online accounts added to the desktop serve instead.
        m_hint = new InternetAccountsHint(m_calendar, m_accountSlot);
        m_accountSlot->layout()->addWidget(m_hint);
        return;
    }
    m_cloudButton = new QPushButton;
    m_cloudButton->setObjectName(QStringLiteral("cloudButton"));
    PillButton::apply(m_cloudButton);
    // The press acts on the account's state at the moment of the press, not on the text the button
    // showed when it was built.
    connect(m_cloudButton, &QPushButton::clicked, this, [this] {
        if (m_account.signedIn()) {
            [[maybe_unused]] auto opened = m_opener.open(AppConfiguration::webURL(QStringLiteral("account")));
        } else if (m_account.signInPending()) {
            m_account.cancelSignIn();
        } else {
            m_account.signIn();
            // After the work: a message it says at once is placed here as well as a later one.
            m_state.accountPressedInSetup();
        }
    });
    m_cloudRow = new SetupRow(QStringLiteral("cloud.fill"), OnboardingColors::blue, QString(), std::nullopt, true,
        m_cloudButton, m_accountSlot);
    m_cloudRow->setObjectName(QStringLiteral("cloudRow"));
    m_accountSlot->layout()->addWidget(m_cloudRow);
    // The row's title, subtitle and button text are filled at once rather than waiting for an
    // account signal.
    updateCloudRow();
}

void ConnectionsPage::updateCloudRow()
{
    // There is no cloud row while the desktop accounts hint fills the slot.
    if (!m_cloudRow) return;
    m_cloudRow->setTitle(m_account.providerNames(QStringLiteral("Google"), QStringLiteral("Microsoft")).join(QStringLiteral(" & ")));
    m_cloudRow->setSubtitle(cloudSubtitle(m_account));
    if (m_account.signedIn()) {
        m_cloudButton->setText(QStringLiteral("Manage"));
        // When the account URL has no host, the tooltip ends with an empty name.
        const QString domain = AppConfiguration::webURL(QStringLiteral("account")).host().value_or(QString());
        m_cloudButton->setToolTip(QStringLiteral("Manage connected calendars on ") + domain);
        m_cloudButton->setEnabled(true);
    } else if (m_account.signInPending()) {
        m_cloudButton->setText(QStringLiteral("Cancel"));
        m_cloudButton->setToolTip(QString());
        m_cloudButton->setEnabled(true);
    } else {
        // While the account is loading, the button reads "Opening…" and cannot be pressed.
        m_cloudButton->setText(m_account.loading() ? QStringLiteral("Opening…") : QStringLiteral("Connect"));
        m_cloudButton->setToolTip(QString());
        m_cloudButton->setEnabled(!m_account.loading());
    }
}

// Built once, on the first non-empty calendar list. It starts collapsed, with its list and its
// summary note hidden.
void ConnectionsPage::buildCalendarsGroup()
{
    auto* box = new QWidget;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    boxLayout->setSpacing(0);
    m_disclosure = new QToolButton(box);
    m_disclosure->setObjectName(QStringLiteral("calendarsDisclosure"));
    m_disclosure->setText(QStringLiteral("Choose calendars and lists"));
    m_disclosure->setAutoRaise(true);
    m_disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_disclosure->setArrowType(Qt::RightArrow);
    boxLayout->addWidget(m_disclosure, 0, Qt::AlignLeft);
    m_calendarList = new QWidget(box);
    m_calendarList->setObjectName(QStringLiteral("calendarList"));
    auto* list = new QVBoxLayout(m_calendarList);
    list->setContentsMargins(0, 10, 0, 0);
    list->setSpacing(10);
    m_calendarList->setVisible(false);
    boxLayout->addWidget(m_calendarList);
    m_notRead = new QLabel(box);
    m_notRead->setObjectName(QStringLiteral("calendarsNotRead"));
    m_notRead->setTextFormat(Qt::PlainText);
    m_notRead->setWordWrap(true);
    KitLook::setFont(m_notRead, KitLook::TextStyle::caption);
    KitLook::makeDestructive(m_notRead);
    m_notRead->setVisible(false);
    boxLayout->addWidget(m_notRead);
    connect(m_disclosure, &QToolButton::clicked, this, [this] {
        // A hidden list means this press opens it. The summary note shows only while the list is
        // closed and the note has text.
        const bool open = m_calendarList->isHidden();
        m_disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        m_calendarList->setVisible(open);
        m_notRead->setVisible(!open && !m_notRead->text().isEmpty());
    });
    m_calendarsGroup->addRow(box);
}

void ConnectionsPage::updateCalendars()
{
    const QList<CalendarChoice>& choices = m_calendar.calendars();
    // An empty list hides the group. A group already built is still updated below, so its rows are
    // removed.
    m_calendarsGroup->setVisible(!choices.isEmpty());
    if (choices.isEmpty() && !m_disclosure) return;
    if (!m_disclosure) buildCalendarsGroup();

    // The rows are updated in place: a refresh, which every switch starts, keeps the group open,
    // the focus on its switch, and the switch that was clicked alive.
    QHash<QString, QCheckBox*> shown;
    // Existing switches are keyed by calendar id. Any switch left in `shown` after the loop
    // belongs to a calendar no longer listed.
    for (QCheckBox* toggle : calendarSwitches()) shown.insert(toggle->property("calendarId").toString(), toggle);
    // The old notes are moved out of the member. Only the notes put back during the loop stay in
    // use.
    QHash<QString, QLabel*> notes = std::exchange(m_unreadable, {});
    auto* list = static_cast<QVBoxLayout*>(m_calendarList->layout());
    int index = 0;
    QStringList notReadTitles;
    // A widget is moved only when it is not already at the running index. Rows A, B becoming B, A
    // move B to 0, and then A already sits at 1.
    const auto place = [&](QWidget* widget) {
        if (list->indexOf(widget) != index) {
            list->removeWidget(widget);
            list->insertWidget(index, widget);
        }
        ++index;
    };
    for (const CalendarChoice& choice : choices) {
        QCheckBox* toggle = shown.take(choice.id);
        if (!toggle) {
            toggle = new NameCheckBox(m_calendarList);
            toggle->setObjectName(QStringLiteral("calendarSwitch"));
            toggle->setProperty("calendarId", choice.id);
            // Each new switch captures its own id, so toggling it writes only that calendar.
            connect(toggle, &QCheckBox::toggled, this, [this, id = choice.id](bool on) { switchCalendar(id, on); });
        }
        const QString text = switchText(choice);
        if (toggle->text() != text) toggle->setText(text);
        // A calendar that cannot be read, or whose files are not all read, says why under its
        // switch, in the store's words.
        const std::optional<QString> notRead = DashboardTexts::notRead(choice);
        // A readable calendar gets an empty description, which clears any reason it had before.
        toggle->setAccessibleDescription(notRead.value_or(QString()));
        place(toggle);
        if (!notRead) continue;
        notReadTitles.append(choice.title);
        QLabel* note = notes.take(choice.id);
        if (!note) {
            note = new QLabel(m_calendarList);
            note->setObjectName(QStringLiteral("calendarUnreadable"));
            note->setProperty("calendarId", choice.id);
            note->setTextFormat(Qt::PlainText);
            note->setWordWrap(true);
            KitLook::setFont(note, KitLook::TextStyle::caption);
            KitLook::makeDestructive(note);
            // Under the switch's text, not its box.
            note->setIndent(toggle->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, toggle)
                + toggle->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, toggle));
        }
        if (const QString said = DashboardTexts::wrappable(*notRead); note->text() != said) note->setText(said);
        place(note);
        m_unreadable.insert(choice.id, note);
    }
    // Gone from the list: removed once whatever led here has returned.
    for (QCheckBox* gone : std::as_const(shown)) {
        list->removeWidget(gone);
        gone->hide();
        // With its name cleared, a lookup by object name no longer finds the departing widget.
        gone->setObjectName(QString());
        gone->deleteLater();
    }
    for (QLabel* gone : std::as_const(notes)) {
        list->removeWidget(gone);
        gone->hide();
        gone->setObjectName(QString());
        gone->deleteLater();
    }
    // Two calendars with the same title are named only once in the summary.
    notReadTitles.removeDuplicates();
    m_notRead->setText(notReadTitles.isEmpty() ? QString()
                                               : DashboardTexts::wrappable(QStringLiteral("Not read whole: %1. The list says why.")
                                                       .arg(notReadTitles.join(QStringLiteral(", ")))));
    // The summary shows only while the list is collapsed, because an open list shows each reason
    // under its switch.
    m_notRead->setVisible(m_calendarList->isHidden() && !notReadTitles.isEmpty());
    // This runs after rows change, so new switches take their checked state from the stored set.
    updateSwitches();
}

QString ConnectionsPage::switchText(const CalendarChoice& choice)
{
    // Joins title, account name and kind word with middle dots.
    return choice.title + QStringLiteral(" · ") + choice.accountName + QStringLiteral(" · ")
        + DashboardTexts::kindWord(choice.isReminder);
}

QList<QCheckBox*> ConnectionsPage::calendarSwitches() const
{
    // In the order shown.
    QList<QCheckBox*> switches;
    if (!m_calendarList) return switches;
    const QLayout* list = m_calendarList->layout();
    for (int i = 0; i < list->count(); ++i)
        if (auto* toggle = qobject_cast<QCheckBox*>(list->itemAt(i)->widget())) switches.append(toggle);
    return switches;
}

void ConnectionsPage::updateSwitches()
{
    const QSet<QString> excluded = SwitchedOffSet::read(m_defaults, UserSettings::excludedCalendars);
    for (QCheckBox* toggle : calendarSwitches()) {
        // Blocking signals stops a state read from the settings from calling `switchCalendar` and
        // writing the same state back.
        const QSignalBlocker block(toggle);
        toggle->setChecked(!excluded.contains(toggle->property("calendarId").toString()));
    }
}

void ConnectionsPage::switchCalendar(const QString& id, bool on)
{
    // Changes the stored set: a copy taken when the page was built would undo switches made
    // since in the dashboard. Only this calendar's identifier changes.
    SwitchedOffSet::write(m_defaults, UserSettings::excludedCalendars, { id }, on);
    // Not awaited: the model merges refreshes that overlap.
    [[maybe_unused]] auto task = m_model.refresh();
}

void ConnectionsPage::updateError()
{
    // The answer to a press on a dashboard page is said there.
    const std::optional<QString> account = m_state.showsAccountMessageInSetup() ? m_account.error() : std::nullopt;
    // The calendar error wins: when both errors are present, only the calendar's is shown.
    const std::optional<QString> message = m_calendar.error() ? m_calendar.error() : account;
    m_error->setText(message.value_or(QString()));
    // With no message, the line is hidden and takes no space.
    m_error->setVisible(message.has_value());
}

} // namespace vantorel
