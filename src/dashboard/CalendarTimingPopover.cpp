/*
 * A popup dialog for one calendar's own alert times that reads and writes the AlertRuleStore
 * directly. refresh mirrors the store: the switch shows whether calendarLeadMinutes holds an entry
 * for the id, and the editor is created, updated or deleted to match. setOwnTimes and writeTimes
 * write a changed copy of the rules back. popUp records the anchor, then fit sizes the dialog to
 * its content and places it, and every later layout request fits it again.
 */
#include "dashboard/CalendarTimingPopover.h"

#include "dashboard/AlertTimesEditor.h"
#include "platform/WindowMaterial.h"
#include "sources/AlertRuleStore.h"
#include "ui/KitLook.h"
#include "ui/PopoverFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vantorel {

CalendarTimingPopover::CalendarTimingPopover(
    QString id, const QString& title, AlertRuleStore* rules, QWidget* parent)
    : QDialog(parent, Qt::Popup)
    , m_id(std::move(id))
    , m_rules(rules)
    , m_column(new QVBoxLayout(this))
    , m_title(new QLabel(title, this))
    , m_switch(new QCheckBox(tr("Use calendar-specific times"), this))
    , m_done(new QPushButton(tr("Done"), this))
    , m_composited(WindowMaterial::standard().support() != WindowMaterial::Support::opaque)
{
    setObjectName(QStringLiteral("calendarTiming"));
    PopoverFrame::prepare(this, m_composited);
    // The margins differ between composited and opaque frames; the width and the column's content
    // margins are both derived from them.
    const QMargins margins = PopoverFrame::margins(m_composited, 19);
    setFixedWidth(popoverWidth + margins.left() + margins.right() - 40);
    m_column->setContentsMargins(margins);
    m_column->setSpacing(16);

    // The calendar's name comes from its account: shown as it is, never as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setObjectName(QStringLiteral("title"));
    KitLook::setFont(m_title, KitLook::TextStyle::headline, QFont::DemiBold);
    m_column->addWidget(m_title);

    m_switch->setObjectName(QStringLiteral("ownTimes"));
    m_column->addWidget(m_switch);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_done->setObjectName(QStringLiteral("done"));
    // Done is the default button, so Enter accepts the dialog and closes it.
    m_done->setDefault(true);
    m_done->setAutoDefault(true);
    actions->addWidget(m_done);
    m_column->addLayout(actions);

    connect(m_switch, &QCheckBox::clicked, this, &CalendarTimingPopover::setOwnTimes);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    // Any change to the store, including one this popover writes, runs refresh again.
    connect(m_rules, &AlertRuleStore::valueChanged, this, &CalendarTimingPopover::refresh);
    refresh();
}

void CalendarTimingPopover::refresh()
{
    const auto& own = m_rules->value().calendarLeadMinutes;
    const auto entry = own.constFind(m_id);
    // An entry means the calendar has its own times; with no entry it follows the global ones.
    const bool on = entry != own.cend();
    m_switch->setChecked(on);
    if (!on) {
        // Deleting null is harmless, so this runs whether or not an editor exists.
        delete m_editor;
        m_editor = nullptr;
    } else if (!m_editor) {
        // A new editor starts from the stored list and goes directly under the switch.
        m_editor = new AlertTimesEditor(*entry, 5, this);
        m_editor->setObjectName(QStringLiteral("times"));
        connect(m_editor, &AlertTimesEditor::timesChanged, this, &CalendarTimingPopover::writeTimes);
        m_column->insertWidget(m_column->indexOf(m_switch) + 1, m_editor);
    } else {
        // An existing editor only takes the new times and keeps its place in the layout.
        m_editor->setTimes(*entry);
    }
    // The size follows once the layout has taken the change (see `event`).
}

void CalendarTimingPopover::popUp(QWidget* anchor)
{
    m_anchor = anchor;
    fit();
    show();
}

void CalendarTimingPopover::fit()
{
    // Uses the height for the current width when the layout supports it, otherwise the size hint,
    // and never less than the minimum size hint.
    const int height = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    resize(width(), std::max(height, minimumSizeHint().height()));
    // Without an anchor the popover is only resized.
    if (!m_anchor) return;
    // In a composited frame the shadow lies outside the visible panel. Placement works on the
    // panel alone, and the move shifts back by the shadow, so the panel lands where place put it.
    const QMargins shadow = m_composited ? QMargins(PopoverFrame::shadow, PopoverFrame::shadow, PopoverFrame::shadow,
                                               PopoverFrame::shadow)
                                         : QMargins();
    const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QWidget* window = m_anchor->window();
    const QScreen* screen = m_anchor->screen();
    // Without a screen, the area is only the popover's own size at the anchor's corner.
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), size());
    const QPoint panel = PopoverFrame::place(
        anchor, size().shrunkBy(shadow), window ? window->frameGeometry() : QRect(), area);
    move(panel - QPoint(shadow.left(), shadow.top()));
}

bool CalendarTimingPopover::event(QEvent* event)
{
    // The base class handles the event first, so the layout has applied its change before fit
    // measures.
    const bool handled = QDialog::event(event);
    // The editor came or went, or its rows changed: the popover takes its new height at once,
    // so that nothing is cut off, and moves to keep it on the screen.
    if (event->type() == QEvent::LayoutRequest) fit();
    return handled;
}

void CalendarTimingPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PopoverFrame::paint(this, painter, m_composited, KitEnvironment::standard().increasedContrast());
}

void CalendarTimingPopover::setOwnTimes(bool on)
{
    AlertRules value = m_rules->value();
    // A copy of the global times at this moment; from then on the two lists are independent.
    if (on)
        value.calendarLeadMinutes.insert(m_id, value.leadMinutes);
    else
        value.calendarLeadMinutes.remove(m_id);
    m_rules->setValue(value);
    // Brings the switch and the editor in line with the value just written.
    refresh();
}

void CalendarTimingPopover::writeTimes(const QList<qint64>& times)
{
    AlertRules value = m_rules->value();
    // insert replaces the calendar's whole list with the editor's list.
    value.calendarLeadMinutes.insert(m_id, times);
    m_rules->setValue(value);
}

} // namespace vantorel
