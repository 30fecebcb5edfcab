/*
 * Lays out the dashboard window: a fixed-width sidebar listing the destinations and a scrolling
 * detail column with the current page's subtitle above the page stack. Each destination has a page
 * in m_pageWidgets, with an empty placeholder where a service is missing, and selection switches
 * pages by widget, not by index. Requests come from the model (a destination, a new reminder, a
 * selected event) and from DashboardState (edit, delete). At most one sheet is open at a time,
 * tracked by m_open and m_sheet. Requests that arrive while a sheet is open or the view is hidden
 * wait; they are handled when the view is shown or when that sheet closes.
 */
#include "dashboard/DashboardView.h"

#include "app/AppModel.h"
#include "dashboard/AccountPage.h"
#include "dashboard/CalendarsPage.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/PageStack.h"
#include "dashboard/RemindersPage.h"
#include "dashboard/SidebarControls.h"
#include "dashboard/TodayPage.h"
#include "platform/DisplayPrefs.h"
#include "sources/CloudAccount.h"
#include "ui/KitLook.h"
#include "ui/ShortcutHint.h"
#include "ui/SidebarList.h"
#include "ui/TitleRoom.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Keeps the page column at most 880 wide, centred in the detail area.
class CentredColumn : public QWidget {
public:
    explicit CentredColumn(QWidget* column, QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_StaticContents);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        // The extra 48 leaves room for the column's 24-pixel left and right margins, so the
        // content itself gets maximumColumnWidth.
        column->setMaximumWidth(DashboardView::maximumColumnWidth + 48);
        // The 1000 stretch against 1 on each side gives the column nearly all the width up to its
        // maximum; past that the two stretches share what is left and keep it centred.
        layout->addWidget(column, 1000);
        layout->addStretch(1);
    }
};

} // namespace

DashboardView::DashboardView(AppModel& model, UserDefaults& defaults, DashboardSheets sheets, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(defaults)
    , m_sheets(std::move(sheets))
    , m_state(new DashboardState(defaults, this))
    , m_sidebar(new SidebarList(this))
    , m_subtitle(new QLabel(this))
    , m_pages(new PageStack(this))
{
    setObjectName(QStringLiteral("dashboardView"));
    setMinimumSize(minimumContentSize);

    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    split->addWidget(makeSidebar());
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setForegroundRole(QPalette::Mid);
    split->addWidget(line);
    split->addWidget(makeDetail(), 1);
    // The model and state connections must exist before setCurrentRow(0), whose currentRowChanged
    // signal runs setSelection.
    connectModel();
    connectState();

    m_sidebar->setCurrentRow(0);
    // Set explicitly because setSelection returns early when the first row's destination already
    // is m_selection, which would leave the subtitle empty.
    m_subtitle->setText(subtitle(m_selection));
}

QWidget* DashboardView::makeSidebar()
{
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(210);
    auto* sideLayout = new QVBoxLayout(sidebar);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    auto* appName = new QLabel(QStringLiteral("Vantorel"), sidebar);
    appName->setObjectName(QStringLiteral("sidebarTitle"));
    appName->setTextFormat(Qt::PlainText);
    appName->setContentsMargins(16, 14, 16, 6);
    KitLook::setFont(appName, KitLook::TextStyle::headline, QFont::Bold);
    sideLayout->addWidget(appName);
    m_sidebar->setObjectName(QStringLiteral("sidebarList"));
    // Numbering starts at 1, so the destinations' tooltips show Ctrl+1, Ctrl+2 and so on in
    // sidebar order.
    int position = 1;
    for (const Destination d : Destinations::allCases()) {
        auto* item = m_sidebar->addPlace(Destinations::rawValue(d), Destinations::symbol(d));
        item->setToolTip(ShortcutHint::hint(Destinations::rawValue(d), QKeySequence(Qt::CTRL | (Qt::Key_0 + position))));
        item->setData(Qt::UserRole, int(d));
        item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("navigation.") + Destinations::caseName(d));
        ++position;
    }
    sideLayout->addWidget(m_sidebar, 1);
    auto* controls = new SidebarControls(m_model, sidebar);
    m_controls = controls;
    connect(controls, &SidebarControls::settingsRequested, this, &DashboardView::settingsRequested);
    sideLayout->addWidget(controls);
    return sidebar;
}

QWidget* DashboardView::makeDetail()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Window);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("detailColumn"));
    // The column and the pages draw nothing of their own: one that grows has only the room it
    // gained drawn, not every row on screen again (the rows that move are drawn anyway).
    column->setAttribute(Qt::WA_StaticContents);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 24, 24, 24);
    columnLayout->setSpacing(24);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    KitLook::setFont(m_subtitle, KitLook::TextStyle::callout);
    KitLook::makeSecondary(m_subtitle);
    columnLayout->addWidget(m_subtitle);
    addPages();
    columnLayout->addWidget(m_pages);
    columnLayout->addStretch(1);
    scroll->setWidget(new CentredColumn(column));
    return scroll;
}

void DashboardView::addPages()
{
    // Only the Today and Reminders pages are built in every case; the Calendars page needs both
    // the calendar service and the account.
    m_today = new TodayPage(m_model, *m_state, m_sheets.opener, m_pages);
    m_pageWidgets.insert(Destination::today, m_today);
    m_pages->addWidget(m_today);
    if (m_sheets.calendar && m_sheets.account) {
        m_calendars = new CalendarsPage(m_model, *m_state, *m_sheets.calendar, *m_sheets.account, m_defaults,
            m_sheets.opener, m_sheets.files, m_pages);
        m_pageWidgets.insert(Destination::calendars, m_calendars);
        m_pages->addWidget(m_calendars);
    }
    // Without injected preferences the view makes its own, owned by the view as their parent.
    if (!m_sheets.prefs) m_sheets.prefs = new DisplayPrefs(this);
    auto* reminders = new RemindersPage(m_model, *m_state, m_sheets.calendar, *m_sheets.prefs, m_pages);
    m_pageWidgets.insert(Destination::reminders, reminders);
    m_pages->addWidget(reminders);
    if (m_sheets.account) {
        m_account = new AccountPage(m_model, *m_state, *m_sheets.account, m_defaults, m_pages);
        m_pageWidgets.insert(Destination::account, m_account);
        m_pages->addWidget(m_account);
    }
    // Placeholders are appended after the real pages, so the stack order can differ from sidebar
    // order; this is why setSelection looks pages up in m_pageWidgets, never by index.
    for (const Destination d : { Destination::calendars, Destination::account }) {
        if (m_pageWidgets.contains(d)) continue;
        auto* page = new QWidget(m_pages);
        page->setObjectName(Destinations::caseName(d) + QStringLiteral("Page"));
        m_pageWidgets.insert(d, page);
        m_pages->addWidget(page);
    }
}

void DashboardView::connectModel()
{
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        // The guard ignores -1, which the list reports when it has no current row.
        if (row >= 0 && row < Destinations::allCases().size()) setSelection(Destinations::allCases()[row]);
    });
    connect(&m_model, &AppModel::requestedDestinationChanged, this, [this] {
        // A hidden view leaves the request in the model; showEvent handles it once the view
        // appears.
        if (isVisible()) consumeMenuRequests();
    });
    connect(&m_model, &AppModel::newReminderRequestedChanged, this, [this] {
        // consumeMenuRequests itself resets the flag to false, which fires this signal again; the
        // check on true keeps that from running it twice.
        if (isVisible() && m_model.newReminderRequested()) consumeMenuRequests();
    });
    connect(&m_model, &AppModel::selectedEventChanged, this, &DashboardView::selectedEventChanged);
}

void DashboardView::connectState()
{
    connect(m_state, &DashboardState::destinationRequested, this, &DashboardView::setSelection);
    connect(m_state, &DashboardState::newReminderRequested, this, &DashboardView::createReminder);
    connect(m_state, &DashboardState::reminderEditorRequested, this, &DashboardView::editReminder);
    connect(m_state, &DashboardState::reminderDeletionRequested, this, &DashboardView::askToDeleteReminder);
    if (CloudAccount* account = m_sheets.account) {
        // Once the account's message is cleared, or its user changed, the press it answered is
        // over: what it says later is its own, shown on every page that shows the account.
        connect(account, &CloudAccount::errorChanged, m_state, [this, account] {
            if (!account->error()) m_state->accountSettled();
        });
        connect(account, &CloudAccount::userIDChanged, m_state, &DashboardState::accountSettled);
    }
}

DashboardView::~DashboardView()
{
    // The QPointer is null once a sheet has closed and deleted itself (WA_DeleteOnClose); a sheet
    // still open is deleted here, in the destructor body.
    if (m_sheet) delete m_sheet.data();
}

QString DashboardView::subtitle(Destination destination)
{
    return DashboardTexts::subtitle(destination);
}

QWidget* DashboardView::page(Destination destination) const
{
    return m_pageWidgets.value(destination);
}

void DashboardView::setSelection(Destination destination)
{
    const int row = int(Destinations::allCases().indexOf(destination));
    // The row is synced before the early return, so a call from the list's own signal, where the
    // row already matches, does not loop back.
    if (m_sidebar->currentRow() != row) m_sidebar->setCurrentRow(row);
    if (m_selection == destination) return;
    m_selection = destination;
    m_pages->setCurrentWidget(page(destination));
    m_subtitle->setText(subtitle(destination));
    emit selectionChanged(destination);
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    consumeMenuRequests();
}

void DashboardView::consumeMenuRequests()
{
    // A sheet keeps its subject: requests wait until it closes.
    if (m_open != Sheet::none) return;
    // The destination request is cleared only after it is applied, so it stays pending while a
    // sheet blocks it.
    if (const auto destination = m_model.requestedDestination()) {
        setSelection(*destination);
        m_model.setRequestedDestination(std::nullopt);
    }
    if (m_model.newReminderRequested()) {
        // The flag is cleared before the editor opens, so the re-entrant change signal sees false
        // and does nothing.
        m_model.setNewReminderRequested(false);
        createReminder();
    }
}

void DashboardView::createReminder()
{
    // An empty m_editingReminder tells the editor factory to make a new reminder rather than edit
    // one.
    m_editingReminder.reset();
    openEditor();
}

void DashboardView::editReminder(const CustomReminder& reminder)
{
    m_editingReminder = reminder;
    openEditor();
}

void DashboardView::openEditor()
{
    // Nothing to present yet: the request has switched to the Reminders page only.
    if (!m_sheets.reminderEditor) return;
    present(Sheet::reminderEditor, m_sheets.reminderEditor(m_model, m_editingReminder));
}

void DashboardView::selectedEventChanged()
{
    // While another sheet is open, the selection stays in the model; sheetClosed presents it
    // afterwards.
    if (!m_model.selectedEvent() || m_open != Sheet::none) return; // shown once the open sheet closes
    presentEventDetails();
}

void DashboardView::presentEventDetails()
{
    const auto event = m_model.selectedEvent();
    if (!event) return;
    if (!m_sheets.eventDetails) {
        // Clears the selection, so it does not stay pending and reopen after every sheet closes.
        m_model.setSelectedEvent(std::nullopt);
        return;
    }
    present(Sheet::eventDetails, m_sheets.eventDetails(m_model, *event));
}

void DashboardView::present(Sheet kind, QWidget* content)
{
    auto* sheet = new QDialog(this, Qt::Sheet);
    sheet->setObjectName(kind == Sheet::eventDetails ? QStringLiteral("eventDetailsSheet") : QStringLiteral("reminderEditorSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // m_open is set before open(), so any request arriving during the sheet's life sees it and
    // waits.
    m_open = kind;
    m_sheet = sheet;
    // The kind is captured so that sheetClosed ignores a finished signal from any sheet that is no
    // longer the current one.
    connect(sheet, &QDialog::finished, this, [this, kind] { sheetClosed(kind); });
    sheet->open();
}

void DashboardView::sheetClosed(Sheet kind)
{
    // A stale close, for a kind that is no longer open, changes nothing.
    if (m_open != kind) return;
    m_open = Sheet::none;
    m_sheet = nullptr;
    switch (kind) {
    case Sheet::eventDetails: m_model.setSelectedEvent(std::nullopt); break;
    case Sheet::reminderEditor: break;
    case Sheet::deletion:
        m_confirmReminderDeletion = false;
        m_deletingReminder.reset();
        break;
    case Sheet::none: break;
    }
    // What arrived meanwhile.
    consumeMenuRequests();
    if (m_open == Sheet::none && m_model.selectedEvent()) presentEventDetails();
}

void DashboardView::askToDeleteReminder(const CustomReminder& reminder)
{
    // A deletion asked for while a sheet is open is dropped, not queued.
    if (m_open != Sheet::none) return;
    m_deletingReminder = reminder;
    m_confirmReminderDeletion = true;
    presentDeletion();
}

void DashboardView::presentDeletion()
{
    auto* dialog = new QMessageBox(this);
    dialog->setObjectName(QStringLiteral("deleteReminderDialog"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Delete this reminder?"));
    dialog->setTextFormat(Qt::PlainText);
    dialog->setText(QStringLiteral("Delete this reminder?"));
    dialog->setInformativeText(m_deletingReminder ? m_deletingReminder->title : QString());
    // The reminder's title is the user's own text: never read as markup.
    if (auto* message = dialog->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        message->setTextFormat(Qt::PlainText);
    TitleRoom::apply(dialog);
    auto* remove = dialog->addButton(QStringLiteral("Delete reminder"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteReminderButton"));
    auto* cancel = dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelDeletionButton"));
    // Cancel is both the default and the Escape button, so Return or Escape never deletes.
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    m_open = Sheet::deletion;
    m_sheet = dialog;
    // Either action closes the dialog; "Delete reminder" deletes first. Escape counts as "Cancel".
    connect(dialog, &QDialog::finished, this, [this, dialog, remove] {
        // The delete runs before sheetClosed, which resets m_deletingReminder; the reverse order
        // would find no reminder to delete.
        if (dialog->clickedButton() == remove && m_deletingReminder) m_model.deleteReminder(m_deletingReminder->id);
        sheetClosed(Sheet::deletion);
    });
    dialog->open();
}

} // namespace vantorel
