/*
 * Builds the Today page: a status card, a heading, the segment buttons, the search field, and
 * either the row list or an empty state. It keeps them in step with the model and the dashboard
 * state. Every signal that can change the list goes to sync. sync picks the upcoming or filtered
 * occurrences, matches them against the search text and reuses TodayRow widgets by occurrence key,
 * so rows that are still listed are not rebuilt. The segment choice and search text live in
 * DashboardState: the widgets only write to it, and sync copies it back into them. Clock ticks
 * refresh only each shown row's phase and the status card.
 */
#include "dashboard/TodayPage.h"

#include "app/AppModel.h"
#include "dashboard/AlertPauseControl.h"
#include "dashboard/DashboardState.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/TodayRow.h"
#include "ui/Heading.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/SelectedLook.h"
#include "ui/SetupRow.h"
#include "ui/Symbol.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// The status tile's colours, chosen in updateStatus: gray while alerts are paused, green
// otherwise.
const QColor pausedGray(0x8e, 0x8e, 0x93);
const QColor onGreen(0x34, 0xc7, 0x59);

// The search field's capsule: control background, a hairline at the usual opacity.
class SearchCapsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A corner radius of half the height rounds both ends fully: a 30-pixel-high capsule gets a
    // radius of 15.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitLook::paintGroupShape(painter, QRectF(rect()), height() / 2.0, palette(), false);
    }
};

} // namespace

// The make helpers must run before connectSources and sync, because sync reads the list, empty
// state, search field and segment buttons they create. The first sync and updateStatus fill the
// page without waiting for any signal.
TodayPage::TodayPage(AppModel& model, DashboardState& state, UrlOpener* opener, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_state(state)
    , m_opener(opener)
{
    setObjectName(QStringLiteral("todayPage"));
    // Qt repaints only newly exposed areas of a widget with static contents when it grows.
    setAttribute(Qt::WA_StaticContents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(makeStatusCard());
    column->addLayout(makeHeader());
    column->addLayout(makeControls());
    // The list, or the empty state.
    m_list = new InsetGroup(this);
    m_list->setObjectName(QStringLiteral("eventList"));
    column->addWidget(m_list);
    // Both the list and the empty state are in the column, and sync shows exactly one of them.
    column->addWidget(makeEmptyState());
    // The stretch takes the spare height, so the cards stay at the top instead of spreading out.
    column->addStretch(1);

    connectSources();
    sync();
    updateStatus();
}

QWidget* TodayPage::makeStatusCard()
{
    auto* card = new InsetGroup(this);
    card->setObjectName(QStringLiteral("statusCard"));
    // The pause control is the status row's fixed-size accessory, so the row's texts take the
    // remaining width. Its failure line is placed under those texts.
    auto* pause = new AlertPauseControl(m_model, false);
    pause->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The title starts empty and is filled by the updateStatus call at the end of the constructor.
    m_status = new SetupRow(QStringLiteral("bell.badge.fill"), onGreen, QString(), DashboardTexts::statusSubtitle, true, pause);
    m_status->setObjectName(QStringLiteral("statusRow"));
    m_status->addBelowTexts(pause->failureLine());
    card->addRow(m_status);
    return card;
}

QLayout* TodayPage::makeHeader()
{
    auto* header = new QHBoxLayout;
    auto* comingUp = new Heading(QStringLiteral("Coming up"), KitLook::TextStyle::title2, this);
    comingUp->setObjectName(QStringLiteral("comingUpHeading"));
    header->addWidget(comingUp, 1, Qt::AlignVCenter);
    auto* week = new QLabel(QStringLiteral("Next 7 days"), this);
    week->setTextFormat(Qt::PlainText);
    KitLook::setFont(week, KitLook::TextStyle::callout);
    KitLook::makeSecondary(week);
    header->addWidget(week, 0, Qt::AlignVCenter);
    return header;
}

QLayout* TodayPage::makeControls()
{
    // The segments, the note of the filtered segment and the search field.
    auto* controls = new QVBoxLayout;
    controls->setSpacing(12);
    controls->addWidget(makeSegments());
    // The note shows only while the filtered segment is selected; sync toggles it.
    m_note = new QLabel(DashboardTexts::filteredNote, this);
    m_note->setObjectName(QStringLiteral("filteredNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    KitLook::setFont(m_note, KitLook::TextStyle::caption);
    KitLook::makeSecondary(m_note);
    controls->addWidget(m_note);
    controls->addWidget(makeSearchField());
    return controls;
}

QWidget* TodayPage::makeSegments()
{
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("eventVisibility"));
    segments->setAccessibleName(QStringLiteral("Event visibility"));
    auto* segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    auto* group = new QButtonGroup(segments);
    m_upcoming = new QToolButton(segments);
    m_upcoming->setObjectName(QStringLiteral("upcomingSegment"));
    m_filtered = new QToolButton(segments);
    m_filtered->setObjectName(QStringLiteral("filteredSegment"));
    for (QToolButton* b : { m_upcoming, m_filtered }) {
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        SelectedLook::apply(b);
        group->addButton(b);
        segmentLayout->addWidget(b);
    }
    segmentLayout->addStretch(1);
    // Exclusive: checking one segment unchecks the other, so exactly one of them stays checked.
    group->setExclusive(true);
    // The initial check comes from the state; sync sets it again on every showFilteredChanged.
    m_upcoming->setChecked(!m_state.showFiltered());
    m_filtered->setChecked(m_state.showFiltered());
    // These connect to clicked rather than toggled, so only a press writes the state. The
    // setChecked calls in sync therefore do not feed back into it.
    connect(m_upcoming, &QToolButton::clicked, this, [this] { m_state.setShowFiltered(false); });
    connect(m_filtered, &QToolButton::clicked, this, [this] { m_state.setShowFiltered(true); });
    return segments;
}

QWidget* TodayPage::makeSearchField()
{
    auto* capsule = new SearchCapsule(this);
    capsule->setObjectName(QStringLiteral("searchCapsule"));
    auto* searchRow = new QHBoxLayout(capsule);
    searchRow->setContentsMargins(10, 7, 10, 7);
    searchRow->setSpacing(6);
    auto* glass = new QLabel(capsule);
    glass->setForegroundRole(QPalette::PlaceholderText);
    Symbol::attach(glass, QStringLiteral("magnifyingglass"), 14);
    searchRow->addWidget(glass);
    m_search = new QLineEdit(capsule);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search events and reminders"));
    m_search->setFrame(false);
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A transparent Base lets the capsule's painted background show through the frameless field.
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    // The field starts from the search text already held in the state, so a newly built page shows
    // it.
    m_search->setText(m_state.searchText());
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton(capsule);
    m_clear->setObjectName(QStringLiteral("clearSearchButton"));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->setAutoRaise(true);
    m_clear->setForegroundRole(QPalette::PlaceholderText);
    Symbol::attach(m_clear, QStringLiteral("xmark.circle.fill"));
    searchRow->addWidget(m_clear);
    // Each keystroke writes the state, and the state's searchTextChanged then runs sync. sync sets
    // the field only when its text differs, so this does not loop.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.setSearchText(text); });
    // Clearing goes through the state. sync then empties the field, because its text differs, and
    // hides this button.
    connect(m_clear, &QToolButton::clicked, this, [this] { m_state.setSearchText(QString()); });
    return capsule;
}

QWidget* TodayPage::makeEmptyState()
{
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("emptyState"));
    m_empty->setMinimumHeight(240);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setAlignment(Qt::AlignCenter);
    emptyLayout->setSpacing(8);
    auto* emptySymbol = new QLabel(m_empty);
    emptySymbol->setForegroundRole(QPalette::PlaceholderText);
    emptySymbol->setAlignment(Qt::AlignCenter);
    Symbol::attach(emptySymbol, QStringLiteral("calendar.badge.clock"), 44);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    m_emptyTitle->setTextFormat(Qt::PlainText);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    KitLook::setFont(m_emptyTitle, KitLook::TextStyle::title2, QFont::Bold);
    m_emptyDescription = new QLabel(m_empty);
    m_emptyDescription->setObjectName(QStringLiteral("emptyDescription"));
    m_emptyDescription->setTextFormat(Qt::PlainText);
    m_emptyDescription->setAlignment(Qt::AlignCenter);
    m_emptyDescription->setWordWrap(true);
    KitLook::makeSecondary(m_emptyDescription);
    emptyLayout->addWidget(emptySymbol);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(m_emptyDescription);
    return m_empty;
}

void TodayPage::connectSources()
{
    // The list depends on both model lists, on the rules (which give the exclusion reasons) and on
    // the state's search, segment and private-titles values, so each of them reruns sync. Status
    // and pause changes touch only the status card. Ticks take the cheaper followTick path.
    connect(&m_model, &AppModel::upcomingChanged, this, &TodayPage::sync);
    connect(&m_model, &AppModel::filteredUpcomingChanged, this, &TodayPage::sync);
    connect(&m_model.rules(), &AlertRuleStore::valueChanged, this, &TodayPage::sync);
    connect(&m_state, &DashboardState::searchTextChanged, this, &TodayPage::sync);
    connect(&m_state, &DashboardState::showFilteredChanged, this, &TodayPage::sync);
    connect(&m_state, &DashboardState::privateTitlesChanged, this, &TodayPage::sync);
    connect(&m_model, &AppModel::statusChanged, this, &TodayPage::updateStatus);
    connect(&m_model, &AppModel::pausedUntilChanged, this, &TodayPage::updateStatus);
    connect(&m_model, &AppModel::ticked, this, &TodayPage::followTick);
}

QList<TodayRow*> TodayPage::rows() const
{
    return m_order;
}

void TodayPage::sync()
{
    // Only the selected list is searched; updateSegments counts both lists in full.
    const QList<AlertOccurrence>& source = m_state.showFiltered() ? m_model.filteredUpcoming() : m_model.upcoming();
    const QString& search = m_state.searchText();
    const bool privateTitles = m_state.privateTitles();
    const AlertRules& rules = m_model.rules().value();
    const QTimeZone zone = m_model.timeZone();

    // The first hundred matches, without building the whole filtered list.
    QList<TodayRow*> order;
    // kept collects the rows that stay, by occurrence key. Whatever is left in m_rows after the
    // loop is no longer listed.
    QHash<QString, TodayRow*> kept;
    for (const AlertOccurrence& o : source) {
        // The loop breaks once rowLimit (100) rows are taken, so items after the hundredth match
        // are never looked at.
        if (order.size() == rowLimit) break;
        // An empty search matches everything; otherwise the title must contain it, ignoring case.
        // For example, "sync" matches "Weekly Sync".
        if (!search.isEmpty() && !o.title.contains(search, Qt::CaseInsensitive)) continue;
        const QString key = o.occurrenceKey();
        // A key seen twice keeps only its first occurrence, so one widget never enters the layout
        // twice.
        if (kept.contains(key)) continue;
        // take removes the row from m_rows, so only unused rows remain there. A key not shown
        // before gets a new row parented to the list.
        TodayRow* row = m_rows.take(key);
        if (!row) row = new TodayRow(m_model, m_opener, m_list);
        // show returns at once when nothing about this row changed.
        row->show(o, privateTitles, rules.eligibilityReason(o, zone), zone);
        kept.insert(key, row);
        order.append(row);
    }
    for (TodayRow* gone : std::as_const(m_rows)) delete gone;
    m_rows = std::move(kept);

    // QList compares the pointers element by element. When the same rows come in the same order,
    // the layout and dividers are left alone.
    if (order != m_order) {
        // Only the rows out of place move: a row that stays keeps its layout item, and with it
        // the heights measured for it. Rebuilding them all measured every wrapped title again,
        // each second while an item leaves the week every second. The rows gone left the
        // layout when they were deleted.
        for (qsizetype i = 0; i < order.size(); ++i) order[i]->setDividerShown(i + 1 < order.size());
        m_list->arrangeRows(QList<QWidget*>(order.cbegin(), order.cend()));
        m_order = std::move(order);
    }

    const bool empty = m_order.isEmpty();
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    if (empty) {
        const bool filtered = m_state.showFiltered();
        const bool searching = !search.isEmpty();
        // The filtered segment decides the title, and the search decides the description. Filtered
        // with a search therefore reads "No filtered events" above the search hint.
        m_emptyTitle->setText(filtered ? QStringLiteral("No filtered events")
                : searching            ? QStringLiteral("No matching events")
                                       : QStringLiteral("A little breathing room"));
        m_emptyDescription->setText(searching ? QStringLiteral("Try another search or clear the search field.")
                : filtered                    ? DashboardTexts::filteredEmptyDescription
                                              : QStringLiteral("Connect a calendar or add a reminder. Your next seven days will appear here."));
    }
    // This brings the field in line after the state changed elsewhere, such as from the clear
    // button. The comparison avoids resetting the text while the user types.
    if (m_search->text() != search) m_search->setText(search);
    m_clear->setVisible(!search.isEmpty());
    m_note->setVisible(m_state.showFiltered());
    // The checks follow the state as well, for changes that did not come from these buttons.
    m_upcoming->setChecked(!m_state.showFiltered());
    m_filtered->setChecked(m_state.showFiltered());
    updateSegments();
}

// The counts are of the whole lists, not of the search matches or the 100 rows shown. Each text is
// set only when it differs.
void TodayPage::updateSegments()
{
    const QString upcoming = QStringLiteral("Upcoming (%1)").arg(m_model.upcoming().size());
    const QString filtered = QStringLiteral("Filtered (%1)").arg(m_model.filteredUpcoming().size());
    if (m_upcoming->text() != upcoming) m_upcoming->setText(upcoming);
    if (m_filtered->text() != filtered) m_filtered->setText(filtered);
}

void TodayPage::followTick()
{
    // Only the shown rows follow the clock, and each changes only when its phase changed. The
    // status card is also refreshed on every tick.
    const TimePoint now = m_model.now();
    for (TodayRow* row : std::as_const(m_order)) row->follow(now);
    updateStatus();
}

void TodayPage::updateStatus()
{
    // While paused, the title and tile say so instead of showing the model's status text.
    const bool paused = m_model.paused();
    m_status->setTitle(paused ? QStringLiteral("Alerts paused") : m_model.status());
    m_status->tile()->setSymbol(paused ? QStringLiteral("pause.fill") : QStringLiteral("bell.badge.fill"),
        paused ? pausedGray : onGreen);
}

} // namespace vantorel
