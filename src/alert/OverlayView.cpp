/*
 * Builds the full-screen alert from its Inputs (occurrence, settings, display preferences, clock
 * and callbacks), then keeps it current through update(now), which rewrites the tone, the time
 * line, the footer and the set of visible action buttons. A change to a watched setting or display
 * preference reruns applySettings, which makes a new backdrop and reading surface for the current
 * theme and surface; a resize reruns applyMetrics. Buttons sit in m_buttons indexed by their
 * Control value, so the list in buildActionRow has to follow the enum's order. Joining and
 * completing run as coroutines that hold only a QPointer to the view, and they report failures in
 * window-modal dialogs only if the view still exists.
 */
#include "alert/OverlayView.h"

#include "alert/AlertActionRow.h"
#include "alert/AlertArtwork.h"
#include "alert/AlertBackdrop.h"
#include "alert/AlertButton.h"
#include "alert/AlertContrast.h"
#include "alert/AlertControlGroup.h"
#include "alert/AlertControlsSettings.h"
#include "alert/AlertInteractionState.h"
#include "alert/AlertLook.h"
#include "alert/AlertPopupStyle.h"
#include "alert/AlertReadingSurface.h"
#include "alert/AlertResources.h"
#include "alert/AlertSchemePalette.h"
#include "alert/AlertSoundPopover.h"
#include "alert/AlertSurfacePolicy.h"
#include "alert/AlertTextStyle.h"
#include "alert/AlertThemeEnvironment.h"
#include "alert/AlertThemePalette.h"
#include "alert/CustomSnoozePopover.h"
#include "alert/DismissButton.h"
#include "alert/JoinFailureDialog.h"
#include "alert/MeetingLinkLabel.h"
#include "alert/SymbolImage.h"
#include "engine/DateTexts.h"
#include "platform/Clock.h"
#include "platform/DisplayPrefs.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "platform/WindowMaterial.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeZone>
#include <QVBoxLayout>
#include <cmath>

namespace vantorel {

namespace {

// Whole seconds of a difference, rounded up; far-off values are held to a range that prints.
qint64 ceilSeconds(double seconds)
{
    // NaN gives 0, and the clamp keeps the conversion to qint64 in range; for example, 59.2 rounds
    // up to 60 and -0.5 to 0.
    if (std::isnan(seconds)) return 0;
    return qint64(std::ceil(std::clamp(seconds, -1e15, 1e15)));
}

QString minutesAndSeconds(qint64 seconds)
{
    // For example, 125 seconds prints as "2m 05s", with the seconds padded to two digits.
    return QString::number(seconds / 60) + QStringLiteral("m ")
        + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0')) + QStringLiteral("s");
}

QString menuText(QString text)
{
    // A single ampersand would be taken as a menu mnemonic, so "R&D" becomes "R&&D" and shows
    // literally.
    return text.replace(u'&', QStringLiteral("&&"));
}

// The event's date as a short line: abbreviated month, day, year, hour and minute.
QString eventDateText(TimePoint date)
{
    return DateTexts::dateTime(TimePoints::toDateTime(date, QTimeZone::systemTimeZone()));
}

// What the alert's grey caption lines read at in their own colour.
constexpr double captionContrast = 6.0;

QLabel* textLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text, so a title or source containing markup-like characters shows as written.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void setTextIfChanged(QLabel* label, const QString& text)
{
    // The per-tick update calls this for labels whose text usually stays the same, and skipping an
    // equal text avoids re-setting the label.
    if (label->text() != text) label->setText(text);
}

} // namespace

OverlayView::OverlayView(Inputs inputs, TimePoint now, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_now(now)
{
    // A fresh interaction state when none is given, so every later dereference of it can go
    // unchecked.
    if (!m_inputs.interaction) m_inputs.interaction = std::make_shared<AlertInteractionState>();
    setObjectName(QStringLiteral("overlayView"));
    setFocusPolicy(Qt::StrongFocus);
    // The order matters: build creates every widget, applySettings fills the title and creates the
    // backdrop and surface, and update fills the time-dependent texts and buttons.
    build();
    applySettings();
    update(now);
    connect(
        m_inputs.interaction.get(), &AlertInteractionState::changed, this, [this] { update(this->now()); });
    connect(m_inputs.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        // Only keys that affect the title or the look rebuild anything; other settings are ignored
        // here.
        static const QStringList watched { SettingsKeys::privateTitles, SettingsKeys::alertAppearance,
            SettingsKeys::alertSurface, SettingsKeys::customAlertThemeEnabled, SettingsKeys::alertThemeData };
        if (watched.contains(key)) applySettings();
    });
    // prefs, defaults, clock, sound and material are dereferenced throughout without checks, so
    // Inputs has to supply them.
    const DisplayPrefs& prefs = *m_inputs.prefs;
    connect(&prefs, &DisplayPrefs::reduceTransparencyChanged, this, &OverlayView::applySettings);
    connect(&prefs, &DisplayPrefs::increasedContrastChanged, this, &OverlayView::applySettings);
    connect(&prefs, &DisplayPrefs::darkAppearanceChanged, this, &OverlayView::applySettings);
}

OverlayView::~OverlayView() = default;

TimePoint OverlayView::now() const
{
    return m_inputs.clock->now();
}

void OverlayView::build()
{
    AlertResources::load();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTopBar());
    // This also creates m_surfaceRow, which is added to the content layout below.
    QVBoxLayout* contentLayout = buildScrollArea(outer);

    // The card has no parent yet; applyLook hands it to the reading surface through setContent.
    m_card = new QWidget;
    m_card->setObjectName(QStringLiteral("alertCard"));
    m_column = new QVBoxLayout(m_card);
    buildHeader();
    buildTitle();
    buildTimeBlock();
    buildActionRow();
    m_footer = textLabel(QStringLiteral("alertFooter"), m_card);
    m_footer->setFont(AlertTextStyles::font(AlertTextStyle::caption));
    m_column->addWidget(m_footer);

    // The reading surface goes between the stretches once applyLook knows the theme and surface:
    // as wide as it may be, centred, and a short column centred vertically.
    contentLayout->addStretch(1);
    contentLayout->addLayout(m_surfaceRow);
    contentLayout->addStretch(1);
}

// The sound button alone, at the top right.
QWidget* OverlayView::buildTopBar()
{
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("alertTopBar"));
    auto* topBar = new QHBoxLayout(m_topBar);
    topBar->setContentsMargins(24, 16, 24, 8);
    topBar->addStretch(1);
    m_soundButton = new AlertButton(*m_inputs.prefs, QStringLiteral("Sound"), m_topBar);
    m_soundButton->setObjectName(QStringLiteral("soundButton"));
    m_soundButton->setSymbol(QStringLiteral("speaker.wave.2"));
    m_soundButton->setToolTip(QStringLiteral("Change the sound used by your alerts"));
    m_soundButton->setFocusPolicy(Qt::TabFocus);
    // Marks the button as drawn straight over the backdrop rather than on the card.
    m_soundButton->setOnBackdrop(true);
    connect(m_soundButton, &QPushButton::clicked, this, &OverlayView::openSoundSettings);
    topBar->addWidget(m_soundButton);
    return m_topBar;
}

// A scrolling area without frame or bars, through which the backdrop shows; returns the layout
// of its content.
QVBoxLayout* OverlayView::buildScrollArea(QVBoxLayout* outer)
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("alertScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget follows the viewport's size, which lets the stretches around the surface
    // centre it both ways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll, 1);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("alertContent"));
    auto* contentLayout = new QVBoxLayout(content);
    m_scroll->setWidget(content);
    // The backdrop shows through the scrolling area.
    content->setAutoFillBackground(false);
    // Created without a parent; build adds it between two stretches of the content layout.
    m_surfaceRow = new QHBoxLayout;
    m_surfaceRow->setSpacing(0);
    return contentLayout;
}

// Artwork, priority and tone.
void OverlayView::buildHeader()
{
    m_header = new QVBoxLayout;
    m_header->setSpacing(16);
    const AlertPriority priority = m_inputs.alert.resolvedPriority();
    // The artwork starts at 112 with the tone at construction time; applyMetrics replaces it when
    // the size should change.
    m_artwork = new AlertArtwork(*m_inputs.defaults, m_inputs.alert.tone(m_now), 112, priority, m_card);
    auto* priorityRow = new QWidget(m_card);
    auto* priorityLayout = new QHBoxLayout(priorityRow);
    priorityLayout->setContentsMargins(0, 0, 0, 0);
    priorityLayout->setSpacing(6);
    m_priorityIcon = new QLabel(priorityRow);
    m_priorityIcon->setObjectName(QStringLiteral("alertPriorityIcon"));
    m_priorityIcon->setTextFormat(Qt::PlainText);
    m_priority = textLabel(QStringLiteral("alertPriority"), priorityRow);
    m_priority->setWordWrap(false);
    m_priority->setFont(AlertTextStyles::font(AlertTextStyle::headline));
    priorityLayout->addWidget(m_priorityIcon);
    priorityLayout->addWidget(m_priority);
    m_tone = textLabel(QStringLiteral("alertTone"), m_card);
    m_tone->setFont(AlertTextStyles::font(AlertTextStyle::subheadline));
    m_header->addWidget(m_artwork, 0, Qt::AlignHCenter);
    m_header->addWidget(priorityRow, 0, Qt::AlignHCenter);
    m_header->addWidget(m_tone);
    // The priority is resolved once here; the label is not rewritten later.
    m_priority->setText(label(priority));
    m_column->addLayout(m_header);
}

void OverlayView::buildTitle()
{
    m_title = textLabel(QStringLiteral("alertTitle"), m_card);
    m_title->setMaximumWidth(720);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    // Focus starts on the title, so that a screen reader reads it first.
    m_title->setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_title);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // At most 720 wide, centred, growing downwards as far as the title needs.
    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    // The stretch ratio of 1 : 1000 : 1 gives the title almost all the spare width up to its
    // maximum, and the rest is split evenly, which centres it.
    titleRow->addWidget(m_title, 1000);
    titleRow->addStretch(1);
    m_column->addLayout(titleRow);
}

// The time line and the source line.
void OverlayView::buildTimeBlock()
{
    auto* timeBlock = new QVBoxLayout;
    timeBlock->setSpacing(8);
    m_timeLine = textLabel(QStringLiteral("alertTimeLine"), m_card);
    m_source = textLabel(QStringLiteral("alertSource"), m_card);
    m_source->setFont(AlertTextStyles::font(AlertTextStyle::callout));
    timeBlock->addWidget(m_timeLine);
    timeBlock->addWidget(m_source);
    m_source->setText(
        m_inputs.alert.source + QStringLiteral(" · ") + eventDateText(m_inputs.alert.eventDate()));
    m_column->addLayout(timeBlock);
}

// Every control the row can show, hidden until the actions at the current time are known.
void OverlayView::buildActionRow()
{
    auto* group = new AlertControlGroup(m_card);
    m_actionRow = new AlertActionRow;
    m_actionRow->setObjectName(QStringLiteral("alertActions"));
    m_actionRow->setContentsMargins(0, 4, 0, 0);
    group->setContent(m_actionRow);
    // The order has to match the Control enum, since buttons are found later by int(Control) as an
    // index into m_buttons.
    const QList<std::tuple<Control, const char*, const char*>> controls { { Control::startBreak,
                                                                              "breakButton", "timer" },
        { Control::completeReminder, "completeButton", "checkmark.circle" },
        { Control::join, "joinButton", "video" }, { Control::otherLinks, "otherLinksButton", "" },
        { Control::dismiss, "dismissButton", "" },
        { Control::snooze, "snoozeButton", "clock.arrow.circlepath" } };
    for (const auto& [control, name, symbol] : controls) {
        // Dismiss uses its own button subclass, and updateActions never overwrites its text.
        AlertButton* button = control == Control::dismiss ? new DismissButton(*m_inputs.prefs, m_actionRow)
                                                          : new AlertButton(*m_inputs.prefs, QString(), m_actionRow);
        button->setObjectName(QString::fromLatin1(name));
        button->setLarge(true);
        button->setSymbol(QString::fromLatin1(symbol));
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        // Every button starts hidden; updateActions shows only those that actions returns for the
        // current time.
        button->hide();
        m_actionRow->addControl(button);
        m_buttons.append(button);
    }
    m_buttons[int(Control::snooze)]->setText(QStringLiteral("Snooze"));
    m_buttons[int(Control::snooze)]->setToolTip(QStringLiteral("Show this alert again later"));
    // The snooze button opens a menu instead of emitting a plain click action.
    m_buttons[int(Control::snooze)]->setMenu(buildSnoozeMenu());
    m_buttons[int(Control::join)]->setText(QStringLiteral("Join meeting"));
    m_buttons[int(Control::otherLinks)]->setText(QStringLiteral("Other meeting links"));
    m_buttons[int(Control::otherLinks)]->setMenu(buildOtherLinksMenu());

    connect(m_buttons[int(Control::startBreak)], &QPushButton::clicked, this, &OverlayView::startBreak);
    connect(m_buttons[int(Control::completeReminder)], &QPushButton::clicked, this,
        &OverlayView::completeReminder);
    connect(m_buttons[int(Control::join)], &QPushButton::clicked, this, [this] {
        const QList<Url> links = m_inputs.alert.meetingLinks();
        // The join button opens the first link; any further links go through the other-links menu.
        if (!links.isEmpty()) join(links.first());
    });
    connect(m_buttons[int(Control::dismiss)], &QPushButton::clicked, this, [this] {
        // Each callback in Inputs is optional and is checked before it is called.
        if (m_inputs.dismiss) m_inputs.dismiss();
    });
    m_column->addWidget(group);
}

QMenu* OverlayView::buildSnoozeMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("snoozeMenu"));
    styleMenu(menu);
    // Fixed choices of 1, 5 and 10 minutes, labelled "1 minute", "5 minutes" and "10 minutes".
    for (const qint64 minutes : { 1, 5, 10 }) {
        QAction* action = menu->addAction(QString::number(minutes)
            + (minutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes")));
        action->setObjectName(QStringLiteral("snooze%1").arg(minutes));
        connect(action, &QAction::triggered, this, [this, minutes] {
            if (m_inputs.snooze) m_inputs.snooze(minutes);
        });
    }
    // Offered only for meetings and only when a snooze-until callback exists.
    if (m_inputs.alert.isMeeting() && m_inputs.snoozeUntil) {
        QAction* until = menu->addAction(QStringLiteral("Until event starts"));
        until->setObjectName(QStringLiteral("snoozeUntilStart"));
        connect(until, &QAction::triggered, this, [this] {
            if (m_inputs.snoozeUntil) m_inputs.snoozeUntil(m_inputs.alert.eventDate());
        });
        connect(menu, &QMenu::aboutToShow, until,
            [this, until] { until->setEnabled(now() < m_inputs.alert.eventDate()); });
        until->setEnabled(m_now < m_inputs.alert.eventDate());
    }
    menu->addSeparator();
    QAction* custom = menu->addAction(QStringLiteral("Custom…"));
    custom->setObjectName(QStringLiteral("snoozeCustom"));
    connect(custom, &QAction::triggered, this, &OverlayView::openCustomSnooze);
    return menu;
}

QMenu* OverlayView::buildOtherLinksMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("otherLinksMenu"));
    styleMenu(menu);
    const QList<Url> links = m_inputs.alert.meetingLinks();
    // Starts at 1 because link 0 belongs to the join button; with a single link the menu stays
    // empty, and actions hides its button.
    for (qsizetype k = 1; k < links.size(); ++k) {
        const Url link = links[k];
        QAction* action = menu->addAction(menuText(MeetingLinkLabel::title(link, k)));
        action->setData(link.text());
        // The link is captured by value, so the action does not depend on the list after this
        // method returns.
        connect(action, &QAction::triggered, this, [this, link] { join(link); });
    }
    return menu;
}

QString OverlayView::title() const
{
    // With private titles, the real title is replaced by a generic word chosen by the kind of
    // alert.
    if (m_inputs.defaults->value(UserSettings::privateTitles))
        return m_inputs.alert.isMeeting() ? QStringLiteral("Calendar event") : QStringLiteral("Reminder");
    return m_inputs.alert.title;
}

QString OverlayView::timing(TimePoint now, AlertTone tone) const
{
    switch (tone) {
    case AlertTone::reminder:
        return QStringLiteral("A little nudge, right on time.");
    case AlertTone::breakTime:
        return QStringLiteral("Rest your eyes. Stretch. Take a breath.");
    case AlertTone::upcoming:
        return QStringLiteral("Starts in ")
            + minutesAndSeconds(std::max<qint64>(1, ceilSeconds(m_inputs.alert.eventDate() - now)));
    case AlertTone::startingNow: {
        const double elapsed = now - m_inputs.alert.eventDate();
        // Minutes since the start, truncated toward zero: 119 seconds gives 1, "Started 1 minute
        // ago"; a negative, sub-minute or non-finite difference reads "Starting now".
        const qint64 minutes = std::isfinite(elapsed) ? qint64(std::clamp(elapsed, -1e15, 1e15) / 60) : 0;
        if (minutes < 1) return QStringLiteral("Starting now");
        return QStringLiteral("Started ") + QString::number(minutes)
            + (minutes == 1 ? QStringLiteral(" minute") : QStringLiteral(" minutes"))
            + QStringLiteral(" ago");
    }
    }
    // Reached only for a tone the switch does not list, which gives an empty line.
    return {};
}

QString OverlayView::footer(TimePoint now) const
{
    QString prefix;
    const qint64 pending = m_inputs.pendingCount;
    // Only one prefix is shown: the queued count takes precedence over the preview notice.
    if (pending >= 1)
        prefix = QString::number(pending)
            + (pending == 1 ? QStringLiteral(" more alert") : QStringLiteral(" more alerts"))
            + QStringLiteral(" queued · ");
    else if (m_inputs.alert.isPreview())
        prefix = QStringLiteral("Preview only · Snooze won’t schedule an alert · ");
    // Rounded up, so 2.1 seconds until the shortcut is ready reads "Return available in 3s", and 0
    // or less gives the plain Esc hint.
    const qint64 ready = ceilSeconds(m_inputs.shortcutReadyAt - now);
    const QString hint = ready < 1 ? QStringLiteral("Press Esc to dismiss")
                                   : QStringLiteral("Esc always dismisses · Return available in ")
            + QString::number(ready) + QStringLiteral("s");
    return prefix + hint;
}

QList<OverlayView::Action> OverlayView::actions(TimePoint now) const
{
    const AlertOccurrence& alert = m_inputs.alert;
    const AlertInteractionState& interaction = *m_inputs.interaction;
    const std::optional<TimePoint> breakEnd = interaction.breakEndsAt();
    // A break counts as running only until its end time; after that breakEnd stays set but is in
    // the past.
    const bool breakRunning = breakEnd && now < *breakEnd;
    // The break button appears only for an id starting with "break:" that has a duration of at
    // least 1 second, and only while no break runs; once a break has ended, it offers "Restart
    // break".
    const bool showBreak = alert.breakDurationSeconds && *alert.breakDurationSeconds >= 1
        && alert.id.startsWith(u"break:") && !breakRunning;
    // Completion is checked against the original id and needs a completion callback to be present.
    const bool showComplete = alert.originalID().startsWith(u"reminder:") && bool(m_inputs.completeReminder);
    const qsizetype links = alert.meetingLinks().size();

    QList<Action> result;
    if (showBreak)
        result.append({ Control::startBreak,
            breakEnd ? QStringLiteral("Restart break") : QStringLiteral("Start break"), true, true });
    if (showComplete) {
        const bool completing = interaction.completingReminder();
        result.append({ Control::completeReminder,
            completing ? QStringLiteral("Completing…") : QStringLiteral("Complete reminder"), true, true,
            !completing });
    }
    // With one or more links, join leads and dismiss gets no flags; two or more links add the
    // other-links button. For example, a single link with no break or reminder gives join, dismiss
    // and snooze.
    if (links > 0) {
        const bool opening = interaction.openingLink();
        result.append({ Control::join, QStringLiteral("Join meeting"), true, true, !opening });
        // Both join and other links are disabled while a link is being opened.
        if (links >= 2)
            result.append({ Control::otherLinks, QStringLiteral("Other meeting links"), false, false, !opening });
        result.append({ Control::dismiss, QStringLiteral("Dismiss") });
    } else if (showBreak || showComplete) {
        result.append({ Control::dismiss, QStringLiteral("Dismiss") });
    } else {
        // Dismiss carries the two extra flags only when no break, completion or link is offered.
        result.append({ Control::dismiss, QStringLiteral("Dismiss"), true, true });
    }
    // Snooze is always offered, and always last.
    result.append({ Control::snooze, QStringLiteral("Snooze") });
    return result;
}

void OverlayView::update(TimePoint now)
{
    m_now = now;
    const AlertTone tone = m_inputs.alert.tone(now);
    setTextIfChanged(m_tone, label(tone));

    const std::optional<TimePoint> breakEnd = m_inputs.interaction->breakEndsAt();
    QString line;
    // While a break has been started, the countdown replaces the timing line, and it stays as
    // "Your break is complete" after the end.
    if (breakEnd) {
        // For example, 61.4 seconds left rounds to 62 and reads "Break · 1m 02s remaining".
        const qint64 left = ceilSeconds(*breakEnd - now);
        line = left < 1 ? QStringLiteral("Your break is complete")
                        : QStringLiteral("Break · ") + minutesAndSeconds(left) + QStringLiteral(" remaining");
    } else {
        line = timing(now, tone);
    }
    // The font and the accessible description change only with the text, so an unchanged line
    // costs nothing per tick.
    if (line != m_timeLine->text()) {
        const bool breakStyle = bool(breakEnd);
        QFont font = AlertTextStyles::font(breakStyle ? AlertTextStyle::title2 : AlertTextStyle::title3);
        if (m_timeLine->font() != font) m_timeLine->setFont(font);
        m_timeLine->setText(line);
        // Break countdowns tell assistive technology that the line changes often; other lines
        // clear that hint.
        m_timeLine->setAccessibleDescription(breakStyle ? QStringLiteral("updates frequently") : QString());
    }
    setTextIfChanged(m_footer, footer(now));
    updateActions(now);
}

void OverlayView::updateActions(TimePoint now)
{
    const QList<Action> shown = actions(now);
    for (int i = 0; i < m_buttons.size(); ++i) {
        AlertButton* button = m_buttons[i];
        const auto it
            = std::find_if(shown.begin(), shown.end(), [i](const Action& a) { return int(a.control) == i; });
        // A control missing from the current actions is hidden, not removed, so it can return on a
        // later update.
        if (it == shown.end()) {
            button->setVisible(false);
            continue;
        }
        if (it->control != Control::dismiss && button->text() != it->text) button->setText(it->text);
        if (button->isEnabled() != it->enabled) button->setEnabled(it->enabled);
        if (button->isProminent() != it->prominent) button->setProminent(it->prominent);
        // Set on every pass; triggerDefaultAction reads this flag to decide what Return does.
        button->setProperty("defaultAction", it->isDefault);
        if (button->isHidden()) button->setVisible(true);
    }
}

bool OverlayView::triggerDefaultAction()
{
    // The first button that is visible, enabled and flagged as default gets clicked; when none
    // qualifies, Return falls through to QWidget.
    for (AlertButton* button : std::as_const(m_buttons))
        if (!button->isHidden() && button->isEnabled() && button->property("defaultAction").toBool()) {
            button->click();
            return true;
        }
    return false;
}

void OverlayView::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && triggerDefaultAction()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OverlayView::startBreak()
{
    const std::optional<qint64> seconds = m_inputs.alert.breakDurationSeconds;
    // The duration is checked again here, because this can run from a click on a button shown
    // earlier.
    if (!seconds || *seconds < 1) return;
    if (m_inputs.onStartBreak) m_inputs.onStartBreak();
    // Restarting sets a new end from the current time, replacing any earlier end.
    m_inputs.interaction->setBreakEndsAt(now() + double(*seconds));
}

void OverlayView::join(const Url& url)
{
    // The returned task is not awaited; the view goes on while the join runs.
    if (m_inputs.join) joinTask(this, m_inputs.join, url);
}

// The view is held as a QPointer and the callback and link by value, so the coroutine never
// touches a destroyed view.
QCoro::Task<> OverlayView::joinTask(
    QPointer<OverlayView> view, std::function<QCoro::Task<Fallible<>>(Url)> join, Url url)
{
    const Fallible<> opened = co_await join(url);
    // A failure shows a dialog only if the view still exists when the join finishes.
    if (view && !opened) view->showJoinFailure(url, opened.error());
}

void OverlayView::showJoinFailure(const Url& link, const QString& reason)
{
    present(new JoinFailureDialog(link, reason, this));
}

void OverlayView::completeReminder()
{
    if (m_inputs.completeReminder) completeTask(this, m_inputs.completeReminder);
}

QCoro::Task<> OverlayView::completeTask(
    QPointer<OverlayView> view, std::function<QCoro::Task<bool>()> complete)
{
    const bool completed = co_await complete();
    // A false result leaves the alert in place and explains this in a warning box.
    if (view && !completed)
        view->showFailure(QStringLiteral("completionFailedDialog"),
            QStringLiteral("Couldn’t complete this reminder"),
            QStringLiteral("The reminder hasn’t been dismissed. Check that the calendar folder can be "
                           "written and try again."));
}

void OverlayView::showFailure(const QString& name, const QString& title, const QString& message)
{
    // The title serves both as the window title and as the main text, with the message as the
    // informative text.
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, this);
    box->setObjectName(name);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    present(box);
}

void OverlayView::present(QDialog* dialog)
{
    // Dialogs delete themselves on close, block only this window, take the alert's scheme and give
    // keyboard focus back to the view when they close; open() does not block.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    AlertPopupStyle::apply(dialog, schemePalette());
    AlertPopupStyle::returnKeyboardOnClose(dialog, this);
    dialog->open();
}

void OverlayView::openCustomSnooze()
{
    auto* popover = new CustomSnoozePopover(
        *m_inputs.defaults, AlertControlsSettings::snoozeMinutes(*m_inputs.defaults), m_inputs.snooze, this);
    // The popover is given no custom theme, so it draws in the plain scheme from the palette
    // below.
    AlertThemeEnvironment::set(popover, std::nullopt);
    AlertPopupStyle::apply(popover, schemePalette());
    AlertPopupStyle::returnKeyboardOnClose(popover, this);
    QWidget* anchor = m_buttons[int(Control::snooze)];
    popover->adjustSize();
    // Centred under the snooze button, 6 pixels below it: a 120-wide button and a 200-wide popover
    // give an x offset of -40.
    popover->move(
        anchor->mapToGlobal(QPoint((anchor->width() - popover->width()) / 2, anchor->height() + 6)));
    popover->show();
    popover->field()->setFocus();
    popover->field()->selectAll();
}

void OverlayView::openSoundSettings()
{
    if (m_inputs.onConfigureSound) m_inputs.onConfigureSound();
    auto* popover
        = new AlertSoundPopover(*m_inputs.defaults, *m_inputs.clock, *m_inputs.sound, *m_inputs.prefs, this);
    AlertPopupStyle::apply(popover, schemePalette());
    AlertPopupStyle::returnKeyboardOnClose(popover, this);
    // Right-aligned under the sound button, 6 pixels below it.
    const QPoint below = m_soundButton->mapToGlobal(
        QPoint(m_soundButton->width() - popover->width(), m_soundButton->height() + 6));
    popover->move(below);
    popover->show();
}

QPalette OverlayView::schemePalette() const
{
    return AlertSchemePalette::palette(isDark() ? AlertColorScheme::dark : AlertColorScheme::light);
}

void OverlayView::styleMenu(QMenu* menu)
{
    AlertPopupStyle::apply(menu, schemePalette());
    // The alert may have turned dark or light since the menu was built.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { AlertPopupStyle::apply(menu, schemePalette()); });
}

bool OverlayView::isDark() const
{
    // Taken from the palette that applyLook sets, so the popups follow a custom theme's scheme as
    // well.
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

void OverlayView::applySettings()
{
    // Title first, then the look, which creates the backdrop and surface, then the metrics that
    // size the card's contents.
    setTextIfChanged(m_title, title());
    applyLook();
    applyMetrics();
}

void OverlayView::applyLook()
{
    const UserDefaults& defaults = *m_inputs.defaults;
    const DisplayPrefs& prefs = *m_inputs.prefs;
    const bool increasedContrast = prefs.increasedContrast();
    const QString surface
        = defaults.value(UserSettings::alertSurface);
    // Whether the surface is translucent depends on the stored surface choice, reduced
    // transparency, increased contrast and whether the desktop offers blur.
    const bool translucent = AlertSurfacePolicy::translucent(surface, prefs.reduceTransparency(), increasedContrast,
        m_inputs.material->support() == WindowMaterial::Support::blur);

    std::optional<AlertThemePalette> theme;
    // Increased contrast overrides a custom theme, leaving the standard palettes.
    if (defaults.value(UserSettings::customAlertThemeEnabled)
        && !increasedContrast) {
        // A stored theme that does not read gives the standard look; nothing is reported.
        const auto definition = AlertThemeDefinition::decode(defaults.value(UserSettings::alertThemeData));
        if (definition) theme = AlertThemePalette { *definition };
    }

    const AlertColorScheme scheme = theme
        ? theme->colorScheme()
        : AlertSchemePalette::fromAppearance(defaults.value(UserSettings::alertAppearance), prefs);
    QPalette colors = AlertSchemePalette::palette(scheme);
    // Outside a theme, the grey caption colour starts from the placeholder text colour and is
    // adjusted for contrast below.
    QColor secondary = colors.color(QPalette::PlaceholderText);
    if (theme) {
        // A themed alert draws every text in the theme's text colour, at full strength.
        for (auto group : { QPalette::Active, QPalette::Inactive }) {
            colors.setColor(group, QPalette::WindowText, theme->foreground());
            colors.setColor(group, QPalette::Text, theme->foreground());
            colors.setColor(group, QPalette::ButtonText, theme->foreground());
            colors.setColor(group, QPalette::Window, theme->background());
            colors.setColor(group, QPalette::Highlight, theme->accent());
            colors.setColor(group, QPalette::HighlightedText, theme->accentForeground());
        }
        secondary = theme->foreground();
    }
    setPalette(colors);
    // The priority icon is one line of the priority label's font high, and it is coloured like the
    // text.
    const int iconSize = QFontMetrics(m_priority->font()).height();
    m_priorityIcon->setPixmap(SymbolImage::pixmap(symbol(m_inputs.alert.resolvedPriority()), iconSize,
        colors.color(QPalette::WindowText), devicePixelRatioF()));
    AlertThemeEnvironment::set(this, theme);

    {
        // The backdrop and the card are made for one theme and surface; a change makes new ones.
        delete m_backdrop;
        m_backdrop = new AlertBackdrop(*m_inputs.defaults, *m_inputs.prefs, *m_inputs.material, theme, translucent, m_inputs.alert.resolvedPriority(), this);
        // Lowered beneath the top bar and the scroll area so the rest of the view draws over it.
        m_backdrop->lower();
        placeBackdrop();
        m_backdrop->show();

        AlertReadingSurface* old = m_surface;
        m_surface = new AlertReadingSurface(theme, translucent);
        m_surface->setObjectName(QStringLiteral("alertSurface"));
        // The surface may grow by its shadow margins beyond 880, which keeps the card itself at
        // most 880 wide.
        m_surface->setMaximumWidth(
            880 + AlertReadingSurface::shadowMargins().left() + AlertReadingSurface::shadowMargins().right());
        m_surface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        if (old) {
            // The layout item that replaceWidget returns is deleted, and the card is taken out
            // before the old surface is deleted so it is not destroyed with it if the old surface
            // owns it.
            delete m_surfaceRow->replaceWidget(old, m_surface);
            m_card->setParent(nullptr);
            delete old;
        } else {
            // On first use, the same 1 : 1000 : 1 stretches as the title centre the surface up to
            // its maximum width.
            m_surfaceRow->addStretch(1);
            m_surfaceRow->addWidget(m_surface, 1000);
            m_surfaceRow->addStretch(1);
        }
        m_surface->setContent(m_card);
        m_backdrop->setReadingSurface(m_surface);
    }
    m_backdrop->setColorScheme(scheme);
    m_surface->setColorScheme(scheme);

    // The grey lines are caption-sized, whose thin letters are smoothed to about four fifths of
    // their colour's contrast: made to read so on the card as it shows over the window.
    if (!theme) {
        const QColor window = colors.color(QPalette::Window);
        // The caption colour is made readable against the window colour and, for a translucent
        // surface, also against the card as composited over the window, adjusting the result of
        // the first step again.
        for (const QColor& ground : { window, AlertContrast::over(m_surface->cardColor(), window) })
            if (translucent || ground == window)
                secondary = AlertContrast::readableFill(secondary, ground, captionContrast);
    }
    QPalette secondaryColors = colors;
    secondaryColors.setColor(QPalette::WindowText, secondary);
    // Only the tone, source and footer take the grey colour; the title and time line keep the main
    // text colour.
    for (QLabel* label : { m_tone, m_source, m_footer })
        label->setPalette(secondaryColors);
    for (AlertButton* button : std::as_const(m_buttons))
        button->update();
    m_soundButton->update();
}

void OverlayView::placeBackdrop()
{
    // The backdrop sits outside any layout, so it is stretched over the whole view by hand.
    if (m_backdrop) m_backdrop->setGeometry(rect());
}

void OverlayView::applyMetrics()
{
    // Content height leaves out the top bar; under 600 counts as short and a width under 700 as
    // narrow.
    const int contentHeight = height() - m_topBar->sizeHint().height();
    const int contentWidth = width();
    const bool shortScreen = contentHeight < 600;
    const bool narrow = contentWidth < 700;
    m_column->setSpacing(shortScreen ? 20 : 28);
    const int inset = shortScreen ? 24 : 40;
    m_column->setContentsMargins(inset, inset, inset, inset);
    // The surface keeps room for its shadow around the card; it comes off the outer insets.
    const QMargins shadow = AlertReadingSurface::shadowMargins();
    const int side = narrow ? 20 : 48;
    // The shadow margin is taken off the outer inset: a side of 48 with a left shadow of 16 leaves
    // 32, and the max keeps it from going below 0.
    m_scroll->widget()->layout()->setContentsMargins(std::max(0, side - shadow.left()),
        std::max(0, 24 - shadow.top()), std::max(0, side - shadow.right()),
        std::max(0, 24 - shadow.bottom()));
    const int artwork = shortScreen ? 72 : 112;
    // The artwork is rebuilt only when its width differs from the target size, using the tone at
    // the last stored time.
    if (m_artwork->width() != artwork) {
        auto* replacement = new AlertArtwork(*m_inputs.defaults,
            m_inputs.alert.tone(m_now), artwork, m_inputs.alert.resolvedPriority(), m_card);
        // replaceWidget hands back the layout item, which is deleted, and the old artwork is then
        // deleted separately.
        delete m_header->replaceWidget(m_artwork, replacement);
        delete m_artwork;
        m_artwork = replacement;
    }
    const QFont titleFont = AlertTextStyles::scaledFont(narrow ? 32 : 48, QFont::DemiBold);
    if (m_title->font() != titleFont) m_title->setFont(titleFont);
}

void OverlayView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The backdrop is placed first, and then the sizes that depend on the view's new width and
    // height are recomputed.
    placeBackdrop();
    applyMetrics();
}

} // namespace vantorel
