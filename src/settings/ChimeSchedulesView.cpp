/*
 * Lists the store's chime schedules, one row each with an enable switch, title, summary, Edit and
 * Delete, and rebuilds all rows whenever the store publishes schedulesChanged. Add and Edit open a
 * window-modal dialog holding a ChimeEditor over a copy, while Delete asks first in a window-modal
 * QMessageBox before calling the store's remove. At most one editing dialog and one confirmation
 * exist at a time: opening another rejects the earlier one first. The store's error sentence is
 * shown under the list and follows errorChanged.
 */
#include "settings/ChimeSchedulesView.h"

#include "app/ChimeNotificationService.h"
#include "app/ChimeStore.h"
#include "engine/Text.h"
#include "engine/TimePoint.h"
#include "platform/Clock.h"
#include "settings/ChimeEditor.h"
#include "ui/KitLook.h"
#include "ui/NativeEditor.h"
#include "ui/NativeSectionStyle.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"
#include "ui/TitleRoom.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vantorel {

namespace {


using KitLook::plainLabel;

// Returns a pointer into `list` itself, or nullptr when no schedule has that id; the pointer is
// only good while that list lives.
const ChimeSchedule* findSchedule(const QList<ChimeSchedule>& list, const QUuid& id)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const ChimeSchedule& s) { return s.id == id; });
    return found == list.end() ? nullptr : &*found;
}

} // namespace

ChimeSchedulesView::ChimeSchedulesView(
    ChimeStore& store, ChimeNotificationService& notifications, const Clock& clock, SystemHandoff& handoff,
    QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_notifications(notifications)
    , m_clock(clock)
    , m_handoff(handoff)
    , m_rows(new QVBoxLayout)
    , m_empty(plainLabel(tr("Add reminders to hydrate, stretch, or take a timed break."), KitLook::TextStyle::body, this))
    , m_add(new QPushButton(ShortcutHint::actionText(tr("Add chime")), this))
    , m_error(plainLabel({}, KitLook::TextStyle::callout, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* section = new NativeSection(tr("Chime schedules"), this);
    outer->addWidget(section);
    QVBoxLayout* column = section->content();

    // The row layout gets a parent only when it is added to the section's column; rebuild() fills
    // it.
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    column->addLayout(m_rows);

    m_empty->setObjectName(QStringLiteral("emptyText"));
    KitLook::makeSecondary(m_empty);
    column->addWidget(m_empty);

    m_add->setObjectName(QStringLiteral("addChime"));
    Symbol::attach(m_add, QStringLiteral("plus"));
    column->addWidget(m_add, 0, Qt::AlignLeading);

    auto* caption = plainLabel(tr("Chimes use your current time zone and stop while alerts are paused. Missed chimes "
                                  "are skipped after 10 seconds; they won’t pile up when your computer wakes."),
        KitLook::TextStyle::caption, this);
    KitLook::makeSecondary(caption);
    column->addWidget(caption);

    m_error->setObjectName(QStringLiteral("storeError"));
    KitLook::makeDestructive(m_error);
    column->addWidget(m_error);

    // Add edits a fresh schedule, which reaches the store only if the editor saves it.
    connect(m_add, &QPushButton::clicked, this, [this] { edit(newSchedule()); });
    connect(&m_store, &ChimeStore::schedulesChanged, this, &ChimeSchedulesView::rebuild);
    connect(&m_store, &ChimeStore::errorChanged, this, &ChimeSchedulesView::showError);
    // Both run once here so the view starts from the store's current state rather than waiting for
    // a signal.
    rebuild();
    showError();
}

// The dialogs are children of the window, not of this view, so they are deleted here rather than
// through this view's children.
ChimeSchedulesView::~ChimeSchedulesView()
{
    delete m_sheet;
    delete m_confirmation;
}

// Example: hourly mode with minutes {30, 5}, hours off and notification presentation gives "At
// :05, :30 each hour · Any time · Notification"; an absent presentation reads as Fullscreen.
QString ChimeSchedulesView::summary(const ChimeSchedule& schedule)
{
    QString timing;
    if (schedule.mode == ChimeSchedule::Mode::interval) {
        timing = QStringLiteral("Every ") + Text::counted(schedule.intervalMinutes, u"minute", u"minutes");
    } else {
        // Copied and sorted so the minutes read in ascending order, whatever order the set yields.
        QList<qint64> minutes(schedule.minutesOfHour.begin(), schedule.minutesOfHour.end());
        std::sort(minutes.begin(), minutes.end());
        QStringList written;
        for (const qint64 m : minutes) written.append(QStringLiteral(":%1").arg(m, 2, 10, QLatin1Char('0')));
        timing = QStringLiteral("At ") + written.join(QStringLiteral(", ")) + QStringLiteral(" each hour");
    }
    const QString dot = QStringLiteral(" \u00b7 ");
    return timing + dot + (schedule.hours.enabled ? QStringLiteral("Scheduled hours") : QStringLiteral("Any time"))
        + dot
        + (schedule.presentation == ChimeSchedule::Presentation::notification ? QStringLiteral("Notification")
                                                                               : QStringLiteral("Fullscreen"));
}

// The default behind Add: the hourly minutes 0 and 30 are filled in so that switching modes in the
// editor starts with a valid choice, and the anchor is the current whole minute.
ChimeSchedule ChimeSchedulesView::newSchedule() const
{
    ChimeSchedule schedule;
    schedule.id = QUuid::createUuid();
    schedule.title = tr("Time to stretch");
    schedule.enabled = true;
    schedule.mode = ChimeSchedule::Mode::interval;
    schedule.intervalMinutes = 60;
    schedule.anchor = TimePoints::wholeMinute(m_clock.now());
    schedule.minutesOfHour = { 0, 30 };
    schedule.hours = WorkHours();
    return schedule;
}

void ChimeSchedulesView::edit(const ChimeSchedule& schedule)
{
    // Rejecting an open sheet emits finished at once, and its handler clears m_sheet and m_editor
    // before they are replaced here.
    closeSheet();
    m_editing = schedule;
    // Parented to the window and window-modal; open() returns at once, so editing carries on
    // through signals.
    m_sheet = new QDialog(window());
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->setWindowTitle(tr("Chime schedule"));
    auto* layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new ChimeEditor(m_store, m_notifications, schedule, m_handoff, m_sheet);
    layout->addWidget(m_editor);
    NativeEditorSizing::apply(m_sheet, *m_editor->editor());
    // The editor's dismissed, from Save or Cancel, closes the dialog through reject; the dialog's
    // result is not read.
    connect(m_editor, &ChimeEditor::dismissed, m_sheet, &QDialog::reject);
    // Save, Cancel, Escape or the window's close button: every way out ends the editing.
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_editing.reset();
        m_editor = nullptr;
        // deleteLater, since finished can be emitted from inside the dialog's own call.
        if (m_sheet) m_sheet->deleteLater();
        m_sheet = nullptr;
    });
    m_sheet->open();
}

void ChimeSchedulesView::closeSheet()
{
    // Does nothing when no sheet is open.
    if (m_sheet) m_sheet->reject();
}

void ChimeSchedulesView::confirmDelete(const ChimeSchedule& schedule)
{
    // As in edit(), rejecting runs the earlier box's finished handler first, which clears
    // m_deleting and m_confirmation.
    if (m_confirmation) m_confirmation->reject();
    // The schedule is held as a copy, so its id survives the rows being rebuilt while the box is
    // open.
    m_deleting = schedule;
    m_confirmation = new QMessageBox(window());
    m_confirmation->setWindowModality(Qt::WindowModal);
    m_confirmation->setWindowTitle(tr("Delete this chime?"));
    m_confirmation->setText(tr("Delete this chime?"));
    m_confirmation->setTextFormat(Qt::PlainText);
    // Which chime goes, by the title the user gave it: never read as markup.
    m_confirmation->setInformativeText(schedule.title);
    // Also set on QMessageBox's internal informative label, found by its object name; if no such
    // child exists, the text format stays as it is.
    if (auto* message = m_confirmation->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        message->setTextFormat(Qt::PlainText);
    TitleRoom::apply(m_confirmation);
    QPushButton* remove = m_confirmation->addButton(ShortcutHint::actionText(tr("Delete chime")), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("deleteChime"));
    QPushButton* cancel = m_confirmation->addButton(ShortcutHint::actionText(tr("Cancel")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    // Cancel is both the default and the escape button, so Return or Escape never deletes.
    m_confirmation->setDefaultButton(cancel);
    m_confirmation->setEscapeButton(cancel);
    // Captured by value so the handler can tell whether this box is still the current one after a
    // newer box has replaced it.
    QMessageBox* box = m_confirmation;
    // Either button or any other way out ends the question.
    connect(box, &QDialog::finished, this, [this, box, remove] {
        // Removes only when Delete was the button clicked; any other way out leaves clickedButton
        // different from it.
        if (box->clickedButton() == remove && m_deleting) m_store.remove(m_deleting->id);
        // A replaced box must not clear the state of the box that followed it.
        if (m_confirmation == box) {
            m_deleting.reset();
            m_confirmation = nullptr;
        }
        box->deleteLater();
    });
    m_confirmation->open();
}

// Finds a row by the scheduleId property set in makeRow; returns nullptr when none matches.
QWidget* ChimeSchedulesView::row(const QUuid& id) const
{
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget* w = m_rows->itemAt(i)->widget(); w && w->property("scheduleId").toUuid() == id) return w;
    return nullptr;
}

int ChimeSchedulesView::rowCount() const
{
    return m_rows->count();
}

// Hidden both for no sentence and for an empty one.
void ChimeSchedulesView::showError()
{
    const auto& error = m_store.error();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error && !error->isEmpty());
}

// Rows are rebuilt whole from the store's list, in its order.
void ChimeSchedulesView::rebuild()
{
    // Old rows may be sending the signal that led here, so they go once it returns.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden now so the old row vanishes at once, while deletion waits for the event loop.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const ChimeSchedule& schedule : m_store.schedules()) m_rows->addWidget(makeRow(schedule));
    // The empty-state text shows only when the store has no schedules.
    m_empty->setVisible(m_store.schedules().isEmpty());
}

// The row's handlers capture this snapshot of the schedule by value; a change in the store reaches
// them only through the next rebuild().
QWidget* ChimeSchedulesView::makeRow(const ChimeSchedule& schedule)
{
    auto* row = new QWidget(this);
    // Read by row() to find the row of a schedule.
    row->setProperty("scheduleId", schedule.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    auto* toggle = new QCheckBox(row);
    toggle->setObjectName(QStringLiteral("enabled"));
    toggle->setChecked(schedule.enabled);
    toggle->setAccessibleName(schedule.title);
    line->addWidget(toggle, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = plainLabel(schedule.title, KitLook::TextStyle::body, row);
    title->setObjectName(QStringLiteral("title"));
    auto* summary = plainLabel(ChimeSchedulesView::summary(schedule), KitLook::TextStyle::caption, row);
    summary->setObjectName(QStringLiteral("summary"));
    KitLook::makeSecondary(summary);
    texts->addWidget(title);
    texts->addWidget(summary);
    line->addLayout(texts, 1);

    auto* editButton = new QPushButton(ShortcutHint::actionText(tr("Edit")), row);
    editButton->setObjectName(QStringLiteral("edit"));
    editButton->setAccessibleName(tr("Edit ") + schedule.title);
    line->addWidget(editButton, 0, Qt::AlignVCenter);

    auto* deleteButton = new QToolButton(row);
    deleteButton->setObjectName(QStringLiteral("delete"));
    deleteButton->setText(ShortcutHint::actionText(tr("Delete")));
    deleteButton->setToolTip(tr("Delete"));
    deleteButton->setAccessibleName(tr("Delete ") + schedule.title);
    // Our own drawing where the build has it, else the icon theme's; the word when neither.
    // Ours in the destructive red, drawn again when the scheme turns light or dark.
    if (Symbol::exists(QStringLiteral("trash"))) {
        KitLook::makeDestructive(deleteButton, QPalette::ButtonText);
        Symbol::attach(deleteButton, QStringLiteral("trash"));
        deleteButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else if (const QIcon trash = QIcon::fromTheme(QStringLiteral("edit-delete")); !trash.isNull()) {
        deleteButton->setIcon(trash);
        deleteButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    line->addWidget(deleteButton, 0, Qt::AlignVCenter);

    const QUuid id = schedule.id;
    // The toggle is passed along so switchSchedule() can set it back to the stored state.
    connect(toggle, &QCheckBox::clicked, this, [this, toggle, id](bool on) { switchSchedule(toggle, id, on); });
    connect(editButton, &QPushButton::clicked, this, [this, schedule] { edit(schedule); });
    connect(deleteButton, &QToolButton::clicked, this, [this, schedule] { confirmDelete(schedule); });
    return row;
}

void ChimeSchedulesView::switchSchedule(QCheckBox* toggle, const QUuid& id, bool on)
{
    // Example: clicking on a schedule the store refuses to enable leaves stored->enabled false, so
    // the box is unchecked again below; when the schedule is gone from the list, the box stays as
    // clicked.
    m_store.setEnabled(id, on);
    // A refused switch publishes no new list, and its sentence may be the one already shown, so
    // the toggle goes back to what the store holds here rather than on a signal.
    if (const ChimeSchedule* stored = findSchedule(m_store.schedules(), id)) {
        // Blocks the box's signals while it is set from the store.
        const QSignalBlocker block(toggle);
        toggle->setChecked(stored->enabled);
    }
}

} // namespace vantorel
