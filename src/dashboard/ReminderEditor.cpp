#include "dashboard/ReminderEditor.h"

#include "app/AppModel.h"
#include "dashboard/DashboardTexts.h"
#include "engine/DateTexts.h"
#include "ui/KitLook.h"
#include "ui/NativeEditor.h"
#include "ui/Symbol.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace vantorel {

namespace {


// A card of the editor's form without a heading.
QWidget* section(QLayout* content)
{
    auto* card = new QFrame;
    card->setFrameShape(QFrame::StyledPanel);
    card->setLayout(content);
    return card;
}

// `days` calendar days after `time`, at the same wall-clock time; none when there is no such day.
std::optional<TimePoint> daysLater(TimePoint time, qint64 days, const QTimeZone& zone)
{
    const QDateTime local = TimePoints::toDateTime(time, zone);
    const QDate date = local.date().addDays(days);
    if (!date.isValid()) return std::nullopt;
    return TimePoints::wallTime(date, local.time(), zone);
}

} // namespace

ReminderEditor::Values ReminderEditor::initialValues(
    const std::optional<CustomReminder>& reminder, TimePoint now, const QTimeZone& zone)
{
    if (!reminder) return { .title = QString(), .date = TimePoints::wholeMinute(now + lead), .repeatDays = 0, .notes = QString() };
    TimePoint date = reminder->occurrence(now, zone).date;
    // The occurrence stays on a due time for a while after it; the editor offers the next one,
    // a whole period on, rather than a time of day the reminder never had.
    if (reminder->repeatDays > 0 && !(date > now))
        date = daysLater(date, reminder->repeatDays, zone).value_or(date);
    return {
        .title = reminder->title,
        .date = TimePoints::wholeMinute(date > now ? date : now + lead),
        .repeatDays = reminder->repeatDays,
        .notes = reminder->notes.value_or(QString()),
    };
}

ReminderEditor::ReminderEditor(AppModel& model, std::optional<CustomReminder> reminder, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_reminder(std::move(reminder))
    // As tall as its few fields need, not the height of the longer editors.
    , m_editor(new NativeEditor(m_reminder ? tr("Edit reminder") : tr("New reminder"), NativeEditor::defaultWidth,
          NativeEditor::minimum.height()))
    , m_title(new QLineEdit)
    , m_notes(new QPlainTextEdit)
    , m_date(new QDateTimeEdit)
    , m_repeat(new QComboBox)
    , m_message(new QLabel)
    , m_cancel(new QPushButton(tr("Cancel")))
    , m_save(new QPushButton(m_reminder ? tr("Save changes") : tr("Add reminder")))
    , m_clock(new QTimer(this))
{
    setObjectName(QStringLiteral("reminderEditor"));
    const TimePoint now = model.now();
    const Values initial = initialValues(m_reminder, now, model.timeZone());
    m_openedDate = initial.date;
    m_repeatDays = initial.repeatDays;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);

    // The fields.
    auto* form = new QFormLayout;
    m_title->setObjectName(QStringLiteral("reminderTitle"));
    m_title->setPlaceholderText(tr("What would you like to remember?"));
    m_title->setAccessibleName(tr("Title"));
    m_title->setText(initial.title);
    form->addRow(tr("Title"), m_title);
    m_notes->setObjectName(QStringLiteral("reminderNotes"));
    m_notes->setAccessibleName(tr("Notes (optional)"));
    m_notes->setTabChangesFocus(true);
    m_notes->setPlainText(initial.notes);
    form->addRow(tr("Notes (optional)"), m_notes);
    m_date->setObjectName(QStringLiteral("reminderDate"));
    m_date->setAccessibleName(tr("When"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(DateTexts::dateTimeFormat(m_date->locale()));
    m_date->setMinimumDateTime(TimePoints::toDateTime(now, model.timeZone()));
    setDate(initial.date);
    form->addRow(tr("When"), m_date);
    m_repeat->setObjectName(QStringLiteral("reminderRepeat"));
    m_repeat->setAccessibleName(tr("Repeat"));
    m_repeat->addItem(tr("Never"), 0);
    m_repeat->addItem(tr("Every day"), 1);
    m_repeat->addItem(tr("Every week"), 7);
    // A period the choices do not name shows none of them and is kept unless one is picked.
    m_repeat->setCurrentIndex(m_repeat->findData(int(std::clamp<qint64>(m_repeatDays, -1, 8))));
    form->addRow(tr("Repeat"), m_repeat);
    m_editor->content()->insertWidget(0, section(form));

    auto* storage = new QHBoxLayout;
    auto* lock = new QLabel;
    lock->setForegroundRole(QPalette::PlaceholderText);
    Symbol::attach(lock, QStringLiteral("lock.shield"), 16);
    auto* stored = new QLabel(DashboardTexts::reminderStorage);
    stored->setObjectName(QStringLiteral("reminderStorage"));
    stored->setTextFormat(Qt::PlainText);
    KitLook::makeSecondary(stored);
    storage->addWidget(lock);
    storage->addWidget(stored, 1);
    // A note under the fields, not a box: framed, it would pass for a disabled field.
    storage->setContentsMargins(4, 0, 4, 0);
    auto* storageRow = new QWidget;
    storageRow->setLayout(storage);
    m_editor->content()->insertWidget(1, storageRow);

    m_message->setObjectName(QStringLiteral("reminderMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    KitLook::makeDestructive(m_message);
    m_message->hide();
    m_editor->content()->insertWidget(2, m_message);

    // Only the save button answers Return: no button becomes the default by taking the focus.
    m_cancel->setObjectName(QStringLiteral("cancelReminderButton"));
    m_cancel->setAutoDefault(false);
    m_save->setObjectName(QStringLiteral("saveReminderButton"));
    m_save->setAutoDefault(false);
    m_save->setDefault(true);
    m_editor->addAction(m_cancel);
    m_editor->addAction(m_save);
    setFocusProxy(m_title);

    connect(m_title, &QLineEdit::textChanged, this, &ReminderEditor::refresh);
    connect(m_notes, &QPlainTextEdit::textChanged, this, &ReminderEditor::fitNotes);
    connect(m_date, &QDateTimeEdit::dateTimeChanged, this, &ReminderEditor::refresh);
    connect(m_repeat, &QComboBox::activated, this,
        [this](int index) { m_repeatDays = m_repeat->itemData(index).toLongLong(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(false); });
    connect(m_save, &QPushButton::clicked, this, &ReminderEditor::save);
    // The save button follows the clock, as a time passes while the sheet is open.
    connect(m_clock, &QTimer::timeout, this, &ReminderEditor::refresh);
    m_clock->start(1000);
    fitNotes();
    refresh();
}

QWidget* ReminderEditor::sheet(AppModel& model, const std::optional<CustomReminder>& reminder)
{
    return new ReminderEditor(model, reminder);
}

TimePoint ReminderEditor::date() const
{
    return TimePoints::wholeMinute(TimePoints::fromDateTime(m_date->dateTime()));
}

void ReminderEditor::setDate(TimePoint date)
{
    m_date->setDateTime(TimePoints::toDateTime(TimePoints::wholeMinute(date), m_model.timeZone()));
}

bool ReminderEditor::canSave() const
{
    return !m_title->text().trimmed().isEmpty() && date() > m_model.now();
}

void ReminderEditor::refresh()
{
    m_save->setEnabled(canSave());
    // The earliest time offered moves with the clock, but never past the time picked (a time
    // that has passed stays as it is, with the save button disabled), nor while the user types
    // in the picker.
    const TimePoint now = m_model.now();
    if (date() > now && !m_date->hasFocus()) m_date->setMinimumDateTime(TimePoints::toDateTime(now, m_model.timeZone()));
}

QString ReminderEditor::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void ReminderEditor::save()
{
    // The time may have passed since the button was last drawn: say so rather than close as if
    // the model had taken it.
    if (m_title->text().trimmed().isEmpty()) return;
    if (!(date() > m_model.now())) {
        m_message->setText(tr("That time has passed. Choose a later time."));
        m_message->show();
        refresh();
        return;
    }
    TimePoint due = date();
    // A repeating reminder keeps its first date unless the user picked another time or period:
    // the date shown is only its next due time.
    if (m_reminder && m_reminder->repeatDays > 0 && m_repeatDays == m_reminder->repeatDays && due == m_openedDate)
        due = TimePoints::wholeMinute(m_reminder->date);
    const QString notes = m_notes->toPlainText();
    const auto change = m_reminder ? m_model.updateReminder(m_reminder->id, m_title->text(), due, m_repeatDays, notes)
                                   : m_model.addReminder(m_title->text(), due, m_repeatDays, notes);
    // Not saved: the sheet stays open with what the user entered, and says why.
    if (!change && change.error().kind == ChangeError::Kind::notSaved) {
        m_message->setText(tr("The reminder couldn\u2019t be saved: %1.").arg(change.error().reason));
        m_message->show();
        return;
    }
    close(true);
}

void ReminderEditor::close(bool saved)
{
    m_clock->stop();
    emit dismissed();
    if (auto* sheet = qobject_cast<QDialog*>(window())) saved ? sheet->accept() : sheet->reject();
}

void ReminderEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_focused) return;
    m_focused = true;
    if (auto* sheet = qobject_cast<QDialog*>(window())) {
        sheet->setWindowTitle(m_editor->title());
        NativeEditorSizing::apply(sheet, *m_editor);
    }
    // Once the sheet is on screen, so the user can type the title at once.
    QTimer::singleShot(0, m_title, [title = m_title] { title->setFocus(Qt::OtherFocusReason); });
}

void ReminderEditor::fitNotes()
{
    // Two to four lines; longer notes scroll.
    const int lines = std::clamp(m_notes->document()->lineCount(), 2, 4);
    const int margins = int(m_notes->document()->documentMargin() * 2) + m_notes->frameWidth() * 2;
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * lines + margins);
}

} // namespace vantorel
