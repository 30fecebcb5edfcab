/*
 * Builds one row of the Today list and updates it in place. The row shows a time and day column, a
 * phase symbol, a title of up to three lines, the source, an optional exclusion reason, a Join
 * meeting button and Details. show stores the occurrence, the private-titles flag, the reason and
 * the zone, and returns at once when all of them equal what is already shown. Otherwise it resets
 * the texts, rebuilds the link menu only when the links changed, and calls follow, which
 * re-attaches the phase symbol only when the tone changed. join and joinTask keep the button
 * disabled while the opener works and show a dialog when opening fails. The context menu is built
 * on demand from a copy of the occurrence.
 */
#include "dashboard/TodayRow.h"

#include "alert/JoinFailureDialog.h"
#include "alert/MeetingLinksMenu.h"
#include "app/AppModel.h"
#include "dashboard/DashboardTexts.h"
#include "engine/DateTexts.h"
#include "platform/UrlOpener.h"
#include "ui/KitLook.h"
#include "ui/NativeActionRow.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/Symbol.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Shown in place of every title while private titles are on.
const QString privateTitle = QStringLiteral("Calendar event or reminder");

QLabel* plainLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Setting a label only when its text differs spares a relayout of wrapped labels when a kept row
// is shown again.
void setText(QLabel* label, const QString& text)
{
    if (label->text() != text) label->setText(text);
}

} // namespace

// The empty string after the switch is returned only for a value outside the four cases. follow
// treats an empty symbol as "nothing attached yet".
QString TodayRow::phaseSymbol(AlertTone tone)
{
    switch (tone) {
    case AlertTone::reminder: return QStringLiteral("bell");
    case AlertTone::breakTime: return QStringLiteral("cup.and.saucer");
    case AlertTone::upcoming: return QStringLiteral("calendar.badge.clock");
    case AlertTone::startingNow: return QStringLiteral("calendar.badge.exclamationmark");
    }
    return {};
}

// m_join stays hidden until showLinks finds a link, and the reason label stays hidden until a
// reason is given.
TodayRow::TodayRow(AppModel& model, UrlOpener* opener, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_opener(opener)
    , m_time(plainLabel("rowTime", this))
    , m_day(plainLabel("rowDay", this))
    , m_phase(plainLabel("rowPhase", this))
    , m_title(plainLabel("rowTitle", this))
    , m_source(plainLabel("rowSource", this))
    , m_reasonLabel(plainLabel("rowReason", this))
    , m_join(new QToolButton(this))
    , m_joinMenu(new QMenu(this))
    , m_details(new QPushButton(QStringLiteral("Details"), this))
    , m_divider(new RowDivider(14, this))
{
    setObjectName(QStringLiteral("todayRow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);

    auto* timeColumn = new QWidget(this);
    // A fixed width lines the time column up across rows.
    timeColumn->setFixedWidth(80);
    auto* times = new QVBoxLayout(timeColumn);
    times->setContentsMargins(0, 0, 0, 0);
    times->setSpacing(0);
    KitLook::setFont(m_time, KitLook::TextStyle::headline, QFont::Bold);
    KitLook::setFont(m_day, KitLook::TextStyle::caption);
    KitLook::makeSecondary(m_day);
    m_time->setAlignment(Qt::AlignCenter);
    m_day->setAlignment(Qt::AlignCenter);
    times->addWidget(m_time);
    times->addWidget(m_day);
    row->addWidget(timeColumn, 0, Qt::AlignVCenter);

    m_phase->setFixedWidth(30);
    m_phase->setAlignment(Qt::AlignCenter);
    row->addWidget(m_phase, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    KitLook::setFont(m_title, KitLook::TextStyle::headline, QFont::Bold);
    m_title->setWordWrap(true);
    // At most three lines: the first three are shown, the rest is cut below them.
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The cap is three line spacings plus two pixels: a 17-pixel line spacing caps the title at 53
    // pixels.
    m_title->setMaximumHeight(m_title->fontMetrics().lineSpacing() * 3 + 2);
    KitLook::setFont(m_source, KitLook::TextStyle::caption);
    KitLook::makeSecondary(m_source);
    m_source->setWordWrap(true);
    KitLook::setFont(m_reasonLabel, KitLook::TextStyle::caption);
    m_reasonLabel->setWordWrap(true);
    KitLook::makeCaution(m_reasonLabel);
    m_reasonLabel->hide();
    texts->addWidget(m_title);
    texts->addWidget(m_source);
    texts->addWidget(m_reasonLabel);
    row->addLayout(texts, 1);

    auto* actions = new NativeActionRow(this);
    actions->setObjectName(QStringLiteral("rowActions"));
    m_join->setObjectName(QStringLiteral("joinMeetingButton"));
    m_join->setText(QStringLiteral("Join meeting"));
    m_join->hide();
    m_details->setObjectName(QStringLiteral("detailsButton"));
    PillButton::apply(m_join);
    PillButton::apply(m_details);
    actions->addItem(m_join);
    actions->addItem(m_details);
    row->addWidget(actions, 0, Qt::AlignVCenter);
    outer->addLayout(row);
    outer->addWidget(m_divider);

    // The lambda reads m_occurrence when clicked, so it selects whatever the row shows at that
    // moment.
    connect(m_details, &QPushButton::clicked, this, [this] { m_model.setSelectedEvent(m_occurrence); });
    connect(m_join, &QToolButton::clicked, this, [this] {
        // One link: the button is the link itself.
        const QList<QAction*> links = m_joinMenu->actions();
        // With one plain action, a click triggers it. With several links, the first action carries
        // a submenu, which showLinks set as the button's instant popup.
        if (links.size() == 1 && !links.first()->menu()) links.first()->trigger();
    });
}

void TodayRow::show(const AlertOccurrence& occurrence, bool privateTitles, std::optional<AlertExclusionReason> reason,
    const QTimeZone& zone)
{
    // The early return keeps the texts, the links and the update count as they are.
    if (m_shown && occurrence == m_occurrence && privateTitles == m_privateTitles && reason == m_reason
        && zone == m_zone)
        return;
    // The links are compared before m_occurrence is overwritten; the first show always builds
    // them.
    const bool linksChanged = !m_shown || occurrence.joinURL != m_occurrence.joinURL
        || occurrence.joinURLs != m_occurrence.joinURLs;
    m_shown = true;
    m_occurrence = occurrence;
    m_privateTitles = privateTitles;
    m_reason = reason;
    m_zone = zone;
    // Only changes that get past the early return are counted.
    ++m_updates;

    const QDateTime local = TimePoints::toDateTime(occurrence.date, zone);
    const QLocale locale;
    setText(m_time, DateTexts::time(local, locale));
    setText(m_day, DateTexts::monthDay(local.date(), locale));
    // Outside names may run on without a break: they wrap rather than widen the page.
    setText(m_title, privateTitles ? privateTitle : DashboardTexts::wrappable(occurrence.title));
    setText(m_source, DashboardTexts::wrappable(occurrence.source));
    // The reason is shown by its raw value; with no reason the label is emptied and hidden.
    setText(m_reasonLabel, reason ? rawValue(*reason) : QString());
    m_reasonLabel->setVisible(reason.has_value());
    if (linksChanged) showLinks();
    follow(m_model.now());
}

void TodayRow::follow(TimePoint now)
{
    const AlertTone tone = m_occurrence.tone(now);
    // An empty symbol property means nothing is attached yet. A fresh row whose tone is already
    // upcoming, the default of m_tone, still gets its symbol.
    if (tone == m_tone && !m_phase->property("symbol").toString().isEmpty()) return;
    m_tone = tone;
    m_phase->setProperty("symbol", phaseSymbol(tone));
    // The symbol is four thirds of the title2 point size: 15 gives 20.
    const qreal size = KitLook::font(KitLook::TextStyle::title2, font()).pointSizeF() * 4.0 / 3.0;
    Symbol::attach(m_phase, phaseSymbol(tone), size);
}

void TodayRow::setDividerShown(bool shown)
{
    m_divider->setVisible(shown);
}

void TodayRow::showLinks()
{
    // The menu is cleared first so that links of the previous occurrence do not pile up.
    m_joinMenu->clear();
    // The callback holds a QPointer, so it does nothing once the row is gone.
    MeetingLinksMenu(m_occurrence, [row = QPointer<TodayRow>(this)](const Url& url) {
        if (row) row->join(url);
    }).addTo(m_joinMenu);
    const QList<QAction*> actions = m_joinMenu->actions();
    if (actions.isEmpty()) {
        m_join->hide();
        m_join->setMenu(nullptr);
        return;
    }
    // A first action with its own menu means several links, and the button opens that menu at
    // once. A single link leaves the button without a menu, and its click handler triggers the
    // link.
    if (QMenu* several = actions.first()->menu()) {
        m_join->setMenu(several);
        m_join->setPopupMode(QToolButton::InstantPopup);
    } else {
        m_join->setMenu(nullptr);
        m_join->setPopupMode(QToolButton::DelayedPopup);
    }
    m_join->show();
}

QMenu* TodayRow::buildContextMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("todayRowMenu"));
    // The actions capture a model pointer and a copy of the occurrence. They keep acting on the
    // occurrence at build time even if the row later shows another.
    AppModel* model = &m_model;
    const AlertOccurrence occurrence = m_occurrence;
    QAction* preview = menu->addAction(QStringLiteral("Preview alert"));
    preview->setObjectName(QStringLiteral("previewAlertAction"));
    connect(preview, &QAction::triggered, model, [model, occurrence] { model->preview(occurrence); });
    QAction* details = menu->addAction(QStringLiteral("Event details && alert times\u2026"));
    details->setObjectName(QStringLiteral("eventDetailsAction"));
    connect(details, &QAction::triggered, model, [model, occurrence] { model->setSelectedEvent(occurrence); });
    const auto& overrides = model->rules().value().overrides;
    const auto found = overrides.constFind(occurrence.eventKey());
    // Restore is offered only when this event has an override that hides it; otherwise the menu
    // offers dismiss.
    if (found != overrides.constEnd() && found->hidden) {
        QAction* restore = menu->addAction(QStringLiteral("Restore this event\u2019s alerts"));
        restore->setObjectName(QStringLiteral("restoreEventAction"));
        connect(restore, &QAction::triggered, model, [model, occurrence] { model->restoreEventAlerts(occurrence); });
    } else {
        QAction* dismiss = menu->addAction(QStringLiteral("Dismiss this event\u2019s alerts"));
        dismiss->setObjectName(QStringLiteral("dismissEventAction"));
        connect(dismiss, &QAction::triggered, model, [model, occurrence] { model->dismissEvent(occurrence); });
    }
    MeetingLinksMenu(occurrence, [row = QPointer<TodayRow>(const_cast<TodayRow*>(this))](const Url& url) {
        if (row) row->join(url);
    }).addTo(menu);
    return menu;
}

void TodayRow::join(const Url& url)
{
    // A missing opener, or a join still running (button disabled), ignores the press. This also
    // applies to the context menu's links.
    if (!m_opener || !m_join->isEnabled()) return;
    // Pressed: the button waits while the desktop starts the meeting's application.
    m_join->setEnabled(false);
    // The task is started and not awaited. It holds a QPointer, so it notices if the row is
    // deleted while opening.
    joinTask(QPointer<TodayRow>(this), m_opener, url);
}

QCoro::Task<> TodayRow::joinTask(QPointer<TodayRow> row, UrlOpener* opener, Url url)
{
    // Pressable again once the application is at work; a failure may still follow.
    UrlOpener::Started started = [row] {
        // The started callback enables the button early, as soon as the application is at work.
        if (row) row->m_join->setEnabled(true);
    };
    const auto opened = co_await opener->open(url, std::move(started));
    // The row may be gone after the await; nothing is touched in that case.
    if (!row) co_return;
    // The button is enabled here as well, in case the started callback never ran.
    row->m_join->setEnabled(true);
    // Said as the alert says it: why, what to do, and the link to copy.
    if (!opened) JoinFailureDialog::present(url, opened.error(), row->window());
}

void TodayRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = buildContextMenu(this);
    // Delete-on-close frees the menu after it closes, since buildContextMenu leaves it to the
    // caller.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace vantorel
