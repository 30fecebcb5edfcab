/*
 * Shows one alert occurrence as a sheet. The facts section is built from the event: title, time
 * line, source, location, notes, meeting link rows, the reason it does not alert, and the calendar
 * actions. Below it sits a section of choices for this occurrence alone. Each picker and switch
 * writes straight into m_choices. load fills m_choices from the stored override, or from the rules
 * where there is none, and showChoices pushes those values into the widgets. Save stores
 * EventDetailsChoices::chosen through the model's rule store, ticks the model and closes the host
 * window. Joining a link and completing a reminder run as coroutines that check the sheet still
 * exists after they resume.
 */
#include "dashboard/EventDetailsView.h"

#include "alert/JoinFailureDialog.h"
#include "alert/MeetingLinkLabel.h"
#include "app/AppModel.h"
#include "dashboard/AlertTimesEditor.h"
#include "dashboard/DashboardTexts.h"
#include "dashboard/HandoffFailureLine.h"
#include "engine/AlertRules.h"
#include "engine/DateTexts.h"
#include "platform/UrlOpener.h"
#include "sources/CalendarService.h"
#include "ui/KitLook.h"
#include "ui/NativeEditor.h"
#include "ui/NativeSectionStyle.h"
#include "ui/Symbol.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Item data of the priority picker's first entry; chosen() passes it to alertPriorityFromRawValue
// like any other raw value.
const QString automatic = QStringLiteral("automatic");

QLabel* plainLabel(const QString& text, KitLook::TextStyle style = KitLook::TextStyle::body)
{
    auto* label = new QLabel(text);
    // Plain text, so calendar titles or notes containing markup are shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    KitLook::setFont(label, style);
    return label;
}

void makeSelectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// A symbol in front of a text, as one line.
QWidget* symbolLine(const QString& symbol, QLabel* text, const QString& name)
{
    auto* line = new QWidget;
    line->setObjectName(name);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* icon = new QLabel(line);
    icon->setObjectName(QStringLiteral("symbol"));
    // The icon takes the text's foreground role, so a secondary or destructive line tints its
    // symbol to match.
    icon->setForegroundRole(text->foregroundRole());
    Symbol::attach(icon, symbol, 14);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return line;
}

// Button texts take '&' as a mnemonic mark; a host name or title never does.
QString buttonText(QString text)
{
    // For example, "Q&A" becomes "Q&&A", which a button shows as "Q&A" with no mnemonic.
    return text.replace(u'&', QStringLiteral("&&"));
}

// A button of the sheet's own kind: as roomy as the sheet's Cancel and Save, whatever its text.
QPushButton* sheetButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    constexpr int padding = 16;
    // A text 40 px wide gives max(80, 72) = 80; one 100 px wide gives 132.
    button->setMinimumWidth(std::max(80, button->fontMetrics().horizontalAdvance(text) + 2 * padding));
    return button;
}

// A section of the form; `title` empty gives one without a header.
NativeSection* section(const QString& title)
{
    auto* s = new NativeSection(title);
    // Only an untitled section has its header label looked up and hidden; the lookup by object
    // name may find nothing, and then nothing is hidden.
    if (title.isEmpty())
        if (auto* header = s->findChild<QLabel*>(QStringLiteral("sectionTitle"))) header->hide();
    return s;
}

} // namespace

EventAlertOverride EventDetailsChoices::chosen() const
{
    // Custom times count only while their switch is on; an empty preferred URL, meaning Automatic,
    // becomes no preference.
    return { .hidden = hidden,
        .leadMinutes = useCustomTimes ? std::optional(times) : std::nullopt,
        .preferredMeetingURL = preferredMeetingURL.isEmpty() ? std::nullopt : Url::parse(preferredMeetingURL),
        .priority = alertPriorityFromRawValue(priority) };
}

EventDetailsView::EventDetailsView(
    AlertOccurrence event, AppModel& model, CalendarService& calendar, UrlOpener& opener, QWidget* parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_model(model)
    , m_calendar(calendar)
    , m_opener(opener)
    , m_editor(new NativeEditor(QStringLiteral("Event details"), width, height, this))
    , m_priority(new QComboBox)
    , m_hidden(new QCheckBox(QStringLiteral("Dismiss this event\u2019s alerts")))
    , m_useCustomTimes(new QCheckBox(QStringLiteral("Use custom alert times")))
    , m_timesPlace(new QVBoxLayout)
{
    setObjectName(QStringLiteral("eventDetails"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    QVBoxLayout* form = m_editor->content();
    // The event first, then what may be changed for it.
    form->addWidget(buildFacts());
    form->addWidget(buildChoices());
    addButtons();

    // The reason follows the stored rules, never the unsaved choices.
    connect(&m_model.rules(), &AlertRuleStore::valueChanged, this, &EventDetailsView::updateReason);
    // load needs the pickers made by buildChoices, and updateReason needs m_reason made by
    // buildFacts, so both run after the builders.
    load();
    updateReason();
}

// The event as the calendar has it: title, date, source, place, notes, links, why it does not
// alert, and what the calendar can do with it.
NativeSection* EventDetailsView::buildFacts()
{
    NativeSection* facts = section(QString());
    facts->setObjectName(QStringLiteral("factsSection"));
    facts->content()->setSpacing(8);
    auto* title = plainLabel(m_event.title, KitLook::TextStyle::title2);
    title->setObjectName(QStringLiteral("eventTitle"));
    KitLook::setFont(title, KitLook::TextStyle::title2, QFont::Bold);
    makeSelectable(title);
    facts->addWidget(title);
    // Formatted in the model's time zone, not the system's.
    auto* date = plainLabel(timeLine(m_event, m_model.timeZone()));
    date->setObjectName(QStringLiteral("eventDate"));
    KitLook::makeSecondary(date);
    facts->addWidget(date);
    auto* source = plainLabel(m_event.source);
    source->setObjectName(QStringLiteral("eventSource"));
    facts->addWidget(source);
    // A location or notes field that is present but empty adds no row.
    if (m_event.location && !m_event.location->isEmpty()) {
        auto* location = plainLabel(*m_event.location);
        location->setObjectName(QStringLiteral("eventLocationText"));
        facts->addWidget(symbolLine(QStringLiteral("mappin"), location, QStringLiteral("eventLocation")));
    }
    if (m_event.notes && !m_event.notes->isEmpty()) {
        auto* notes = plainLabel(m_event.notes->text());
        notes->setObjectName(QStringLiteral("eventNotes"));
        makeSelectable(notes);
        facts->addWidget(notes);
    }
    addLinkRows(facts);
    m_reason = plainLabel(QString());
    m_reason->setObjectName(QStringLiteral("exclusionReasonText"));
    KitLook::makeSecondary(m_reason);
    // updateReason hides this whole line, symbol included, through m_reason's parent.
    QWidget* reasonLine = symbolLine(QStringLiteral("bell.slash"), m_reason, QStringLiteral("exclusionReason"));
    facts->addWidget(reasonLine);
    // The ID's prefix decides which calendar actions are offered: "apple:" gets Open in Calendar,
    // "reminder:" gets Mark Completed.
    const QString original = m_event.originalID();
    // Offered only where the desktop has a calendar application to open.
    if (original.startsWith(QLatin1String("apple:")) && m_calendar.offersApplication(false)) {
        auto* open = sheetButton(buttonText(DashboardTexts::openCalendarTitle(m_calendar.desktop())), QStringLiteral("openCalendarButton"));
        facts->content()->addWidget(open, 0, Qt::AlignLeft);
        // Its failure shows here, under the button, for as long as the sheet is open.
        auto* failure = new HandoffFailureLine(QStringLiteral("openCalendarFailure"));
        facts->addWidget(failure);
        // Each press reports openEvent's outcome to the failure line beneath the button.
        connect(open, &QPushButton::clicked, this, [this, failure] { failure->report(m_calendar.openEvent(m_event)); });
    }
    if (original.startsWith(QLatin1String("reminder:"))) {
        m_complete = sheetButton(buttonText(DashboardTexts::markCompleted(m_calendar.desktop())), QStringLiteral("markCompletedButton"));
        connect(m_complete, &QPushButton::clicked, this, &EventDetailsView::markCompleted);
        facts->content()->addWidget(m_complete, 0, Qt::AlignLeft);
        m_calendarError = plainLabel(QString(), KitLook::TextStyle::callout);
        m_calendarError->setObjectName(QStringLiteral("calendarError"));
        KitLook::makeDestructive(m_calendarError);
        facts->addWidget(m_calendarError);
        // The error label tracks the calendar service's error for as long as the sheet exists.
        connect(&m_calendar, &CalendarService::errorChanged, this, &EventDetailsView::updateCalendarError);
        updateCalendarError();
    }
    return facts;
}

// One row per meeting link: join it or copy it.
void EventDetailsView::addLinkRows(NativeSection* facts)
{
    const QList<Url> links = m_event.meetingLinks();
    // Object names and accessible names count from 1, so the first row is linkRow1.
    for (qsizetype i = 0; i < links.size(); ++i) {
        const Url link = links[i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("linkRow%1").arg(i + 1));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // Numbered only where there are several to tell apart.
        const QString joinTitle = QStringLiteral("Join ")
            + (links.size() == 1 ? MeetingLinkLabel::name(link) : MeetingLinkLabel::title(link, i));
        auto* join = new QPushButton(buttonText(joinTitle));
        join->setObjectName(QStringLiteral("joinLink%1").arg(i + 1));
        join->setAccessibleName(joinTitle);
        join->setFlat(true);
        join->setAutoDefault(false);
        join->setCursor(Qt::PointingHandCursor);
        // A link's colour that follows the scheme, as deep or light as its text needs.
        KitLook::makeAccent(join);
        // Passed as QPointers, so openLink can tell after its await whether the sheet or the
        // button is gone.
        connect(join, &QPushButton::clicked, this, [this, join, link] { openLink(this, join, link); });
        auto* copy = sheetButton(QStringLiteral("Copy link"), QStringLiteral("copyLink%1").arg(i + 1));
        copy->setAccessibleName(QStringLiteral("Copy meeting link %1").arg(i + 1));
        connect(copy, &QPushButton::clicked, this, [this, link] { copyLink(link); });
        rowLayout->addWidget(join);
        rowLayout->addWidget(copy);
        rowLayout->addStretch(1);
        facts->addWidget(row);
    }
}

QCoro::Task<> EventDetailsView::openLink(QPointer<EventDetailsView> self, QPointer<QPushButton> join, Url link)
{
    // Pressed: the link waits while the desktop starts the meeting's application.
    join->setEnabled(false);
    // The desktop's start callback re-enables the button early; the guard covers a button
    // destroyed before the callback runs.
    UrlOpener::Started started = [join] {
        if (join) join->setEnabled(true);
    };
    const auto opened = co_await self->m_opener.open(link, std::move(started));
    // Once resumed, the sheet or the button may have been deleted, and then nothing more is
    // touched.
    if (!self || !join) co_return;
    join->setEnabled(true);
    // Said over the sheet as the alert says it: why, what to do, and the link to copy.
    if (!opened) JoinFailureDialog::present(link, opened.error(), self->window());
}

// What the user may change for this occurrence alone.
NativeSection* EventDetailsView::buildChoices()
{
    const QList<Url> links = m_event.meetingLinks();
    NativeSection* choices = section(QStringLiteral("This occurrence"));
    choices->setObjectName(QStringLiteral("occurrenceSection"));
    auto* pickers = new QFormLayout;
    pickers->setContentsMargins(0, 0, 0, 0);
    m_priority->setObjectName(QStringLiteral("priorityPicker"));
    m_priority->setAccessibleName(QStringLiteral("Alert priority"));
    m_priority->addItem(QStringLiteral("Automatic"), automatic);
    // Every priority follows Automatic, each carrying its raw value as item data, so the picker
    // shows Automatic when there is no stored priority.
    for (const AlertPriority p : allAlertPriorities)
        m_priority->addItem(label(p), rawValue(p));
    pickers->addRow(plainLabel(QStringLiteral("Alert priority")), m_priority);
    choices->content()->addLayout(pickers);
    auto* priorityNote = plainLabel(
        QStringLiteral("Priority changes the color and icon, not the event\u2019s alert time."), KitLook::TextStyle::caption);
    priorityNote->setObjectName(QStringLiteral("priorityNote"));
    KitLook::makeSecondary(priorityNote);
    choices->addWidget(priorityNote);
    // A picker appears only when there are two or more links; otherwise m_preferredLink stays
    // null, and showChoices checks it.
    if (links.size() >= 2) {
        m_preferredLink = new QComboBox;
        m_preferredLink->setObjectName(QStringLiteral("preferredLinkPicker"));
        m_preferredLink->setAccessibleName(QStringLiteral("Preferred meeting link"));
        // Empty item data stands for Automatic, which chosen() turns into no preferred URL.
        m_preferredLink->addItem(QStringLiteral("Automatic"), QString());
        for (qsizetype i = 0; i < links.size(); ++i)
            m_preferredLink->addItem(MeetingLinkLabel::title(links[i], i), links[i].text());
        auto* linkForm = new QFormLayout;
        linkForm->setContentsMargins(0, 0, 0, 0);
        linkForm->addRow(plainLabel(QStringLiteral("Preferred meeting link")), m_preferredLink);
        choices->content()->addLayout(linkForm);
        connect(m_preferredLink, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_choices.preferredMeetingURL = m_preferredLink->itemData(index).toString(); });
    }
    m_hidden->setObjectName(QStringLiteral("dismissSwitch"));
    choices->addWidget(m_hidden);
    m_useCustomTimes->setObjectName(QStringLiteral("customTimesSwitch"));
    choices->addWidget(m_useCustomTimes);
    // This layout stays empty until showTimesEditor first creates the times editor here.
    m_timesPlace->setContentsMargins(0, 0, 0, 0);
    choices->content()->addLayout(m_timesPlace);
    auto* scopeNote = plainLabel(QStringLiteral("Applies to this occurrence only, including its snoozes. It does not "
                                                "edit the event in your calendar."),
        KitLook::TextStyle::caption);
    scopeNote->setObjectName(QStringLiteral("scopeNote"));
    KitLook::makeSecondary(scopeNote);
    choices->addWidget(scopeNote);

    // Connected only after the items exist, so filling the picker, which moves it to index 0, does
    // not write m_choices.
    connect(m_priority, &QComboBox::currentIndexChanged, this,
        [this](int index) { m_choices.priority = m_priority->itemData(index).toString(); });
    connect(m_hidden, &QCheckBox::toggled, this, [this](bool on) { m_choices.hidden = on; });
    // Turning the switch on creates the editor on first use; turning it off only hides it.
    connect(m_useCustomTimes, &QCheckBox::toggled, this, [this](bool on) {
        m_choices.useCustomTimes = on;
        showTimesEditor();
    });
    return choices;
}

void EventDetailsView::addButtons()
{
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    // Escape triggers Cancel and Return triggers Save, the default button.
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    saveButton->setShortcut(QKeySequence(Qt::Key_Return));
    m_editor->addAction(cancel);
    m_editor->addAction(saveButton);
    connect(cancel, &QPushButton::clicked, this, &EventDetailsView::cancel);
    connect(saveButton, &QPushButton::clicked, this, &EventDetailsView::save);
}

std::function<QWidget*(AppModel&, const AlertOccurrence&)> EventDetailsView::builder(
    CalendarService& calendar, UrlOpener& opener)
{
    // Captures calendar and opener by reference, so both must outlive every sheet built from the
    // returned function.
    return [&calendar, &opener](AppModel& model, const AlertOccurrence& event) -> QWidget* {
        return new EventDetailsView(event, model, calendar, opener);
    };
}

void EventDetailsView::load()
{
    const AlertRules& rules = m_model.rules().value();
    const std::optional<EventAlertOverride> stored = m_model.rules().eventOverride(m_event);
    // A stored preferred link is kept only if the event still has it; otherwise the choice stays
    // empty, meaning Automatic.
    if (stored && stored->preferredMeetingURL && m_event.meetingLinks().contains(*stored->preferredMeetingURL))
        m_choices.preferredMeetingURL = stored->preferredMeetingURL->text();
    m_choices.priority = stored && stored->priority ? rawValue(*stored->priority) : automatic;
    m_choices.hidden = stored && stored->hidden;
    // Example: a stored override with lead minutes {10, 2} loads those times with the switch on.
    // With no override, the rules' current times for this event load with the switch off.
    m_choices.times = stored && stored->leadMinutes ? *stored->leadMinutes : rules.times(m_event);
    m_choices.useCustomTimes = stored && stored->leadMinutes;
    showChoices();
}

void EventDetailsView::showChoices()
{
    // findData returns -1 for an unknown value, so the max picks index 0, Automatic.
    m_priority->setCurrentIndex(std::max(0, m_priority->findData(m_choices.priority)));
    if (m_preferredLink)
        m_preferredLink->setCurrentIndex(std::max(0, m_preferredLink->findData(m_choices.preferredMeetingURL)));
    m_hidden->setChecked(m_choices.hidden);
    m_useCustomTimes->setChecked(m_choices.useCustomTimes);
    showTimesEditor();
}

void EventDetailsView::showTimesEditor()
{
    // The editor is created once. Switching custom times off and on again keeps the times already
    // edited in it and in m_choices.
    if (m_choices.useCustomTimes && !m_timesEditor) {
        // Starts with the times loaded: the override's own, else those that apply now.
        m_timesEditor = new AlertTimesEditor(m_choices.times);
        m_timesEditor->setObjectName(QStringLiteral("alertTimesEditor"));
        connect(m_timesEditor, &AlertTimesEditor::timesChanged, this,
            [this](const QList<qint64>& times) { m_choices.times = times; });
        m_timesPlace->addWidget(m_timesEditor);
    }
    if (m_timesEditor) m_timesEditor->setVisible(m_choices.useCustomTimes);
}

void EventDetailsView::updateReason()
{
    const auto reason = m_model.rules().value().eligibilityReason(m_event, m_model.timeZone());
    m_reason->setText(reason ? rawValue(*reason) : QString());
    // With no reason, the reason line is hidden entirely rather than shown empty.
    m_reason->parentWidget()->setVisible(reason.has_value());
}

void EventDetailsView::updateCalendarError()
{
    const auto& error = m_calendar.error();
    m_calendarError->setText(error.value_or(QString()));
    m_calendarError->setVisible(error.has_value());
}

void EventDetailsView::copyLink(const Url& link)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // No clipboard means the copy silently does nothing.
    if (!clipboard) return;
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(link.text(), QClipboard::Clipboard);
}

void EventDetailsView::save()
{
    // Choices left at their defaults leave no entry behind, and returning them all to the
    // defaults removes the one there was. Not saved: the sheet stays open with the choices, and
    // says why where it shows errors.
    if (const auto saved = m_model.rules().setEventOverride(m_event, m_choices.chosen()); !saved) {
        m_calendarError->setText(tr("Your choices couldn\u2019t be saved: %1.").arg(saved.error()));
        m_calendarError->show();
        return;
    }
    // The model is ticked only after the override has been stored successfully, then the sheet
    // closes.
    m_model.tick();
    closeSheet();
}

void EventDetailsView::cancel()
{
    closeSheet();
}

void EventDetailsView::closeSheet()
{
    // Closing the hosting window is how this content ends its sheet, whichever button led here.
    window()->close();
}

void EventDetailsView::markCompleted()
{
    // One completion at a time: the button waits for the answer.
    m_complete->setEnabled(false);
    // The task is not awaited; the coroutine continues on its own and guards against the sheet's
    // deletion itself.
    [[maybe_unused]] auto task = complete(this, &m_model, m_event);
}

QCoro::Task<> EventDetailsView::complete(EventDetailsView* view, AppModel* model, AlertOccurrence event)
{
    // Raw pointers are wrapped before the await so that afterwards the code can tell whether the
    // view or the model was destroyed.
    QPointer<EventDetailsView> self(view);
    QPointer<AppModel> owner(model);
    const bool done = co_await model->completeCalendarReminder(std::move(event));
    // A sheet closed meanwhile (or replaced by another occurrence's) is left alone.
    if (!self || !owner || !self->isVisible()) co_return;
    if (done) {
        self->closeSheet();
        co_return;
    }
    // On failure, only the button is re-enabled, so completing can be tried again.
    self->m_complete->setEnabled(true);
}

void EventDetailsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // This runs only on the first show, and not when the view is its own top-level window, with no
    // sheet around it.
    if (m_sized || window() == this) return;
    m_sized = true;
    // Named like the other sheets: the desktop adds " — Vantorel".
    window()->setWindowTitle(m_editor->title());
    NativeEditorSizing::apply(window(), *m_editor);
}

QString EventDetailsView::timeLine(const AlertOccurrence& event, const QTimeZone& zone)
{
    const TimePoint start = event.eventDate();
    const QDateTime from = TimePoints::toDateTime(start, zone);
    // With no end, or an end not after the start, only the start is shown, for example for a
    // zero-length event.
    if (!event.endDate || !(*event.endDate > start)) return DateTexts::dateTime(from);
    const QDateTime until = TimePoints::toDateTime(*event.endDate, zone);
    if (!until.isValid()) return DateTexts::dateTime(from);
    return DateTexts::range(from, until) + QStringLiteral(" \u00B7 ")
        + DateTexts::duration(qint64(std::min(*event.endDate - start, 1e15)));
}

} // namespace vantorel
