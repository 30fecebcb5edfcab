/*
 * Builds the upper part of the Calendars page as one column: an access section, a replaceable
 * widget holding the calendar and task lists, an "Add calendars" section of hand-off rows, and two
 * sentence labels. The lists are rebuilt when the service reports changed calendars or
 * permissions, but only when these differ from what was last built. The switches follow
 * m_excluded, the set of switched-off ids read from and written to user defaults; showSwitches
 * applies it to the existing rows without rebuilding. Subscribing goes through one sheet, held by
 * QPointer, and a coroutine that keeps m_opening set while it runs. Importing goes through the
 * file chooser and a second coroutine.
 */
#include "dashboard/CalendarAccessView.h"

#include "app/AppModel.h"
#include "dashboard/CalendarPermissionRows.h"
#include "dashboard/CalendarSwitchRow.h"
#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/RefreshCalendarsButton.h"
#include "dashboard/SubscriptionSheet.h"
#include "dashboard/SwitchedOffSet.h"
#include "dashboard/TileColors.h"
#include "platform/FileChooser.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "sources/CalendarService.h"
#include "ui/Heading.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"
#include "ui/Symbol.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// A button over a whole row: the row is its label, and its whole rectangle takes clicks.
class RowButton : public QAbstractButton {
public:
    // The row becomes the button's only child and is made transparent to mouse events, so presses
    // anywhere over the row reach the button instead of the row's own widgets.
    explicit RowButton(QWidget* row, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(row);
        setCursor(Qt::PointingHandCursor);
        // A fixed vertical policy keeps the button at the row's own height inside the group.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    // Paints only the pressed state: the window text colour at 8% opacity over the whole
    // rectangle. When not pressed it paints nothing, so the row keeps its usual look.
    void paintEvent(QPaintEvent*) override
    {
        if (!isDown()) return;
        QPainter painter(this);
        QColor shade = palette().color(QPalette::WindowText);
        shade.setAlphaF(0.08f);
        painter.fillRect(rect(), shade);
    }
};

// Plain text format makes any markup-like characters show as typed; the caller picks the text
// style, and every note is drawn as secondary text.
QLabel* note(const QString& text, KitLook::TextStyle style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    KitLook::setFont(label, style);
    KitLook::makeSecondary(label);
    return label;
}

// A free function, so the task keeps its own copy of the pointer however long it waits.
QCoro::Task<> refreshModel(QPointer<AppModel> model)
{
    // When the model is already gone, the task completes at once without refreshing.
    if (model) co_await model->refresh();
}

} // namespace

CalendarAccessView::CalendarAccessView(
    CalendarService& calendar, AppModel& model, UserDefaults& defaults, FileChooser* files, QWidget* parent)
    : QWidget(parent)
    , m_calendar(calendar)
    , m_model(model)
    , m_defaults(defaults)
    , m_files(files)
    , m_excluded(SwitchedOffSet::read(defaults, UserSettings::excludedCalendars))
{
    // The excluded set is read in the initializer, before any rows exist, so choiceRow can give
    // each switch its starting state.
    setObjectName(QStringLiteral("calendarAccessView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(makeAccessSection());
    // The lists, or the sentence that there are none, between access and the ways to add calendars.
    m_listsLayout = new QVBoxLayout;
    m_listsLayout->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_listsLayout);
    column->addWidget(makeAddingSection());
    // The sentence labels are added after the adding section, so they sit at the bottom of the
    // column.
    addSentences(column);

    // All three signals lead to rebuildLists, which returns early when calendars and access match
    // what was last built.
    connect(&calendar, &CalendarService::calendarsChanged, this, &CalendarAccessView::rebuildLists);
    connect(&calendar, &CalendarService::calendarPermissionChanged, this, &CalendarAccessView::rebuildLists);
    connect(&calendar, &CalendarService::remindersPermissionChanged, this, &CalendarAccessView::rebuildLists);
    // The guidance and failure sentences only set text on the two labels; the lists are left
    // alone.
    connect(&calendar, &CalendarService::handoffStatusChanged, this, &CalendarAccessView::showSentences);
    connect(&calendar, &CalendarService::errorChanged, this, &CalendarAccessView::showSentences);
    // Another page, window or the first-run flow may change the set while this one is shown.
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::excludedCalendars) reloadExcluded();
    });
    // The first build runs here whatever the state, because m_built is still false.
    rebuildLists();
    showSentences();
}

QWidget* CalendarAccessView::makeAccessSection()
{
    auto* accessGroup = new InsetGroup;
    accessGroup->setObjectName(QStringLiteral("accessGroup"));
    // After an access request the model reads the calendars again, so a new grant shows at once.
    QPointer<AppModel> owner(&m_model);
    // The callback captures a QPointer to the model rather than the view, so a refresh asked after
    // the model is gone does nothing.
    accessGroup->addRow(new CalendarPermissionRows(&m_calendar, [owner] { return refreshModel(owner); }));
    QWidget* access = section(DashboardTexts::onThisComputer, DashboardTexts::accessFooter(m_calendar.desktop()), accessGroup);
    // The folder note is appended after the section's footer, and only when the service names a
    // calendar folder.
    if (const auto folder = m_calendar.calendarFolder()) {
        // The folder's rows name their sub-folders; this says where those are.
        auto* where = note(DashboardTexts::folderNote(DashboardTexts::shownFolder(*folder)),
            KitLook::TextStyle::caption, access);
        where->setObjectName(QStringLiteral("calendarFolderNote"));
        access->layout()->addWidget(where);
    }
    return access;
}

QWidget* CalendarAccessView::makeAddingSection()
{
    auto* add = new InsetGroup;
    add->setObjectName(QStringLiteral("addCalendarsGroup"));
    // The order of this table matters: connectActions and showOffers address the rows by index 0
    // to 4 in this order.
    const struct {
        const char* symbol;
        QColor color;
        QString title;
        std::optional<QString> subtitle;
        const char* name;
    } actions[] = {
        { "person.crop.circle.badge.plus", TileColors::blue, QStringLiteral("Add a calendar account"),
            DashboardTexts::addAccountSubtitle(m_calendar.desktop()), "addAccountRow" },
        { "link", TileColors::green, QStringLiteral("Subscribe to a calendar"), DashboardTexts::subscribeSubtitle(m_calendar.desktop()),
            "subscribeRow" },
        { "square.and.arrow.down", TileColors::gray, QStringLiteral("Import an .ics file"),
            DashboardTexts::importSubtitle(m_calendar.desktop()), "importRow" },
        { "calendar", TileColors::red, DashboardTexts::openCalendarTitle(m_calendar.desktop()), std::nullopt, "openCalendarRow" },
        { "checklist", TileColors::orange, DashboardTexts::openTasksTitle(m_calendar.desktop()), std::nullopt, "openTasksRow" },
    };
    for (const auto& a : actions) {
        QAbstractButton* row = actionRow(QString::fromLatin1(a.symbol), a.color, a.title, a.subtitle);
        row->setObjectName(QString::fromLatin1(a.name));
        // The first row gets no divider, and a null is stored for it, so m_actionDividers stays
        // index-aligned with m_actions.
        RowDivider* divider = m_actions.isEmpty() ? nullptr : new RowDivider;
        if (divider) add->addRow(divider);
        add->addRow(row);
        m_actions.append(row);
        m_actionDividers.append(divider);
    }
    // A hand-off that fails says so under these rows, until the next one works or the page is left.
    m_handoffFailure = new HandoffFailureLine(QStringLiteral("handoffFailure"));
    m_handoffFailure->clearWhenLeaving(this);
    // Connecting must come after the loop, because it indexes all five entries of m_actions.
    connectActions();
    m_adding = section(QStringLiteral("Add calendars"), QString(), add);
    m_adding->layout()->addWidget(m_handoffFailure);
    // m_adding is assigned before this call, because showOffers hides it when nothing is offered.
    showOffers();
    return m_adding;
}

void CalendarAccessView::showOffers()
{
    // Each hand-off only where the desktop has something to take it: its online accounts'
    // settings, a calendar application (that takes files, to import one), a tasks application.
    const bool calendarApp = m_calendar.offersApplication(false);
    // The entries follow the table's order: account, subscribe (needs a calendar application),
    // import, open calendar (calendar application), open tasks.
    const bool offered[] = { m_calendar.offersOnlineAccounts(), calendarApp, m_calendar.offersImport(), calendarApp,
        m_calendar.offersApplication(true) };
    bool any = false;
    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        m_actions[i]->setVisible(offered[i]);
        // A divider stands between two rows that are shown.
        if (m_actionDividers[i]) m_actionDividers[i]->setVisible(offered[i] && any);
        // any records whether an earlier row is shown. With only rows 2 and 4 offered, row 2's
        // divider stays hidden (any is still false) and row 4's divider shows.
        any = any || offered[i];
    }
    // With nothing to offer the section has nothing to say.
    m_adding->setVisible(any);
}

void CalendarAccessView::connectActions()
{
    // Three rows hand off directly and report their result on the failure line; subscribe and
    // import go through their own flows.
    connect(m_actions[0], &QAbstractButton::clicked, this,
        [this] { m_handoffFailure->report(m_calendar.openInternetAccounts()); });
    connect(m_actions[1], &QAbstractButton::clicked, this, &CalendarAccessView::openSubscription);
    connect(m_actions[2], &QAbstractButton::clicked, this, &CalendarAccessView::openImporter);
    // false opens the calendar application and true the tasks application, the same arguments
    // showOffers uses to decide whether to offer each.
    connect(m_actions[3], &QAbstractButton::clicked, this,
        [this] { m_handoffFailure->report(m_calendar.openCalendarApplication(false)); });
    connect(m_actions[4], &QAbstractButton::clicked, this,
        [this] { m_handoffFailure->report(m_calendar.openCalendarApplication(true)); });
}

void CalendarAccessView::addSentences(QVBoxLayout* column)
{
    // The service's last guidance and failure.
    m_status = note(QString(), KitLook::TextStyle::callout, this);
    m_status->setObjectName(QStringLiteral("handoffStatus"));
    column->addWidget(m_status);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("calendarError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    // Mouse and keyboard selection let the user copy the failure text.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    KitLook::setFont(m_error, KitLook::TextStyle::body);
    KitLook::makeDestructive(m_error);
    column->addWidget(m_error);
}

CalendarAccessView::~CalendarAccessView()
{
    // The sheet is parented to the window, not to the view, so this deletes it with the view; the
    // QPointer is null once a closed sheet has deleted itself.
    if (m_sheet) delete m_sheet.data();
}

void CalendarAccessView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The stored set is read again on each show; reloadExcluded leaves the switches untouched when
    // nothing differs.
    reloadExcluded();
    // An application installed since the page was last shown is offered now.
    showOffers();
}

void CalendarAccessView::reloadExcluded()
{
    const QSet<QString> stored = SwitchedOffSet::read(m_defaults, UserSettings::excludedCalendars);
    // When the stored set equals the one held, nothing changes. That includes this view's own
    // writes coming back through UserDefaults::changed, since setEnabled has already stored the
    // new set.
    if (stored == m_excluded) return;
    m_excluded = stored;
    showSwitches();
}

void CalendarAccessView::setEnabled(const QList<CalendarChoice>& choices, bool enabled)
{
    QStringList ids;
    for (const CalendarChoice& choice : choices) ids.append(choice.id);
    // write returns the updated set, which replaces m_excluded directly; one call covers a single
    // switch or a whole Select All or Deselect All.
    m_excluded = SwitchedOffSet::write(m_defaults, UserSettings::excludedCalendars, ids, enabled);
    showSwitches();
    // After the stored set changes, a refresh is asked through the same path the refresh button
    // uses.
    RefreshCalendarsButton::refresh(m_model);
}

void CalendarAccessView::showSwitches()
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const bool on = !m_excluded.contains(it.key());
        // setChecked runs only on a real difference. It never emits clicked, which is the only
        // signal connected to setEnabled, so applying the set cannot write it back.
        if (it->toggle->isChecked() != on) it->toggle->setChecked(on);
        // A calendar's timing control is visible only while that calendar is switched on; task
        // lists have none (null).
        if (it->timing) it->timing->setVisible(on);
    }
}

void CalendarAccessView::rebuildLists()
{
    const QList<CalendarChoice>& choices = m_calendar.calendars();
    const bool calendarAccess = m_calendar.calendarAccess();
    const bool remindersAccess = m_calendar.remindersAccess();
    // Nothing is rebuilt when the calendars and both access flags match the last build; m_built
    // forces the first build even when the list is empty and neither access is granted, which
    // equals the stored defaults.
    if (m_built && choices == m_shownChoices && calendarAccess == m_shownCalendarAccess
        && remindersAccess == m_shownRemindersAccess)
        return;
    m_built = true;
    m_shownChoices = choices;
    m_shownCalendarAccess = calendarAccess;
    m_shownRemindersAccess = remindersAccess;

    // The old rows may be the sender of what led here: they go once it has returned.
    if (m_lists) {
        // Hiding at once stops the old and new lists from both showing until the deferred deletion
        // runs.
        m_lists->hide();
        m_lists->deleteLater();
    }
    // The map points into the old widgets, so it is cleared before new rows fill it again.
    m_rows.clear();
    auto* lists = new QWidget(this);
    lists->setObjectName(QStringLiteral("calendarLists"));
    auto* layout = new QVBoxLayout(lists);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    if (!choices.isEmpty()) {
        // Calendars come first, then task lists, each in its own section when listSection returns
        // one.
        for (const bool reminders : { false, true }) {
            QList<CalendarChoice> items;
            for (const CalendarChoice& c : choices)
                if (c.isReminder == reminders) items.append(c);
            if (QWidget* s = listSection(reminders, items)) layout->addWidget(s);
        }
    } else if (calendarAccess || remindersAccess) {
        auto* none = note(DashboardTexts::noCalendarsOrLists(m_calendar.desktop()), KitLook::TextStyle::callout, lists);
        none->setObjectName(QStringLiteral("noCalendarsOrLists"));
        layout->addWidget(none);
    }
    // An empty lists widget is hidden, so the column's layout leaves no space for it.
    lists->setVisible(layout->count() > 0);
    m_lists = lists;
    m_listsLayout->addWidget(lists);
    // choiceRow already set each switch, so this mainly shows the timing controls of switched-on
    // calendars.
    showSwitches();
}

QWidget* CalendarAccessView::listSection(bool reminders, const QList<CalendarChoice>& items)
{
    if (items.isEmpty()) {
        // The flags compared here were set by rebuildLists just before, so a kind without access
        // gets no section and no sentence.
        if (!(reminders ? m_shownRemindersAccess : m_shownCalendarAccess)) return nullptr;
        auto* none = note(reminders ? DashboardTexts::noTaskLists(m_calendar.desktop()) : DashboardTexts::noCalendars(m_calendar.desktop()),
            KitLook::TextStyle::callout, nullptr);
        none->setObjectName(reminders ? QStringLiteral("noTaskLists") : QStringLiteral("noCalendars"));
        return none;
    }
    auto* box = new QWidget;
    box->setObjectName(reminders ? QStringLiteral("taskListsSection") : QStringLiteral("calendarsSection"));
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->addWidget(new Heading(reminders ? DashboardTexts::taskListsHeading : QStringLiteral("Calendars")), 1);
    // Select All is added before Deselect All, both after the heading, which takes the stretch.
    for (const bool enable : { true, false }) {
        auto* button = new QPushButton(enable ? QStringLiteral("Select All") : QStringLiteral("Deselect All"), box);
        // A button, as the rows' buttons are, not words beside the heading.
        PillButton::apply(button);
        button->setAutoDefault(false);
        button->setObjectName(enable ? QStringLiteral("selectAll") : QStringLiteral("deselectAll"));
        button->setAccessibleName((enable ? QStringLiteral("Select all ") : QStringLiteral("Deselect all "))
            + (reminders ? QStringLiteral("task lists") : QStringLiteral("calendars")));
        // The list is captured by value, so each button acts on the items its section was built
        // with; a rebuild replaces the buttons.
        connect(button, &QPushButton::clicked, this, [this, items, enable] { setEnabled(items, enable); });
        header->addWidget(button);
    }
    stack->addLayout(header);

    auto* group = new InsetGroup(box);
    for (const CalendarChoice& item : items) {
        // A divider goes before every row except the first.
        if (group->rows()->count() > 0) group->addRow(new RowDivider(14, nullptr));
        group->addRow(choiceRow(item));
    }
    stack->addWidget(group);
    return box;
}

QWidget* CalendarAccessView::choiceRow(const CalendarChoice& choice)
{
    // Task lists have no alert times of their own.
    auto* timing = choice.isReminder ? nullptr : new CalendarTimingControl(choice.id, choice.title, &m_model.rules());
    // The subtitle is the account name, followed by " · Subscription" for subscribed calendars;
    // the accessible description joins title, account and kind word.
    auto* row = new CalendarSwitchRow(choice.id, choice.title,
        choice.accountName + (choice.isSubscribed ? QStringLiteral(" · Subscription") : QString()), timing,
        choice.title + QStringLiteral(", ") + choice.accountName + QStringLiteral(", ") + DashboardTexts::kindWord(choice.isReminder),
        DashboardTexts::notRead(choice));
    // The starting state comes from the excluded set; clicked, connected below, fires only for the
    // user's own toggles.
    row->toggle()->setChecked(!m_excluded.contains(choice.id));
    connect(row->toggle(), &QCheckBox::clicked, this, [this, choice](bool on) { setEnabled({ choice }, on); });
    // Rows are keyed by calendar id, which is how showSwitches matches them against the excluded
    // set.
    m_rows.insert(choice.id, Row { row->toggle(), timing });
    return row;
}

QWidget* CalendarAccessView::section(const QString& title, const QString& footer, QWidget* content)
{
    auto* box = new QWidget(this);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new Heading(title));
    stack->addWidget(content);
    // The footer is added only when it has text; makeAddingSection passes an empty one.
    if (!footer.isEmpty()) {
        auto* caption = note(footer, KitLook::TextStyle::caption, box);
        caption->setObjectName(QStringLiteral("sectionFooter"));
        stack->addWidget(caption);
    }
    return box;
}

QAbstractButton* CalendarAccessView::actionRow(
    const QString& symbol, const QColor& color, const QString& title, const std::optional<QString>& subtitle)
{
    auto* chevron = new QLabel;
    chevron->setForegroundRole(QPalette::PlaceholderText);
    Symbol::attach(chevron, QStringLiteral("chevron.right"), 12);
    auto* row = new SetupRow(symbol, color, title, subtitle, true, chevron);
    auto* button = new RowButton(row);
    // The button carries the title as its accessible name, because it takes the clicks while the
    // row inside does not.
    button->setAccessibleName(title);
    return button;
}

void CalendarAccessView::showSentences()
{
    const auto status = m_calendar.handoffStatus();
    m_status->setText(status.value_or(QString()));
    // Each label is hidden when the service has no sentence for it, and its text is emptied.
    m_status->setVisible(status.has_value());
    const auto error = m_calendar.error();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void CalendarAccessView::openSubscription()
{
    // Only one sheet at a time. Because the sheet deletes itself on close, the QPointer goes null
    // and the row can open a new one.
    if (m_sheet) return;
    // A new sheet starts with the last address typed, which addressEdited keeps in m_address
    // across sheets.
    auto* sheet = new SubscriptionSheet(m_address, m_calendar.desktop(), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A sheet opened while a subscription is still running shows that state from the start.
    sheet->setOpening(m_opening);
    connect(sheet, &SubscriptionSheet::addressEdited, this, [this](const QString& text) { m_address = text; });
    connect(sheet, &SubscriptionSheet::subscribeRequested, this, &CalendarAccessView::beginSubscription);
    m_sheet = sheet;
    sheet->open();
}

void CalendarAccessView::openImporter()
{
    if (!m_files) return;
    // A cancelled choice changes nothing; a chosen file goes to the service, which hands it to the
    // application registered for calendar files. The dialog goes with the view.
    m_files->choose(this,
        { .title = QStringLiteral("Import an .ics file"),
            .filterName = QStringLiteral("iCalendar files"),
            .filterPattern = QStringLiteral("*.ics") },
        [self = QPointer<CalendarAccessView>(this)](const QString& path) {
            // The chosen path may arrive after the view is gone, so the QPointer is checked before
            // importing.
            if (self) importFile(self, QUrl::fromLocalFile(path));
        });
}

QCoro::Task<> CalendarAccessView::importFile(QPointer<CalendarAccessView> self, QUrl file)
{
    // Checked again after the import's await, before the result is reported.
    if (!self) co_return;
    // Said under the row that offered the import, the file chooser being closed by now.
    const auto failure = co_await self->m_calendar.importCalendarFile(file);
    if (self) self->m_handoffFailure->report(failure);
}

void CalendarAccessView::beginSubscription()
{
    // A request that arrives while a subscription runs is ignored.
    if (m_opening) return;
    // An address that subscriptionURL cannot turn into a URL starts nothing and says nothing.
    if (!CalendarService::subscriptionURL(m_address)) return;
    setOpening(true);
    subscribe(QPointer<CalendarAccessView>(this), m_address);
}

QCoro::Task<> CalendarAccessView::subscribe(QPointer<CalendarAccessView> self, QString address)
{
    const auto failure = co_await self->m_calendar.subscribe(address);
    // The view may be destroyed while the subscription is awaited; nothing more is touched then.
    if (!self) co_return;
    // A failure is said in the sheet, which stays open; a success closes it.
    if (self->m_sheet) self->m_sheet->setFailure(failure);
    if (!failure) {
        if (self->m_sheet) self->m_sheet->close();
        // After a success the address is cleared, so the next sheet starts empty.
        self->m_address.clear();
    }
    // The opening state ends after either outcome.
    self->setOpening(false);
}

void CalendarAccessView::setOpening(bool opening)
{
    // The flag is kept even with no sheet open, so a sheet opened later receives it in
    // openSubscription.
    m_opening = opening;
    if (m_sheet) m_sheet->setOpening(opening);
}

} // namespace vantorel
