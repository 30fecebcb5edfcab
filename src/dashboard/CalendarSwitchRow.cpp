/*
 * Lays out one switch row: a text column with the title, the caption and, when a reason is given,
 * a selectable warning line, then the optional alert-times control and the checkbox, both centred
 * vertically. The id is kept only as a dynamic property. The switch has no visible text: its label
 * is its accessible name, and the unreadable reason, if any, is its accessible description.
 */
#include "dashboard/CalendarSwitchRow.h"

#include "dashboard/CalendarTimingControl.h"
#include "dashboard/CalendarTimingPopover.h"
#include "dashboard/DashboardTexts.h"
#include "ui/KitLook.h"
#include "ui/SetupRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantorel {

CalendarSwitchRow::CalendarSwitchRow(const QString& id, const QString& title, const QString& caption,
    CalendarTimingControl* timing, const QString& switchLabel, const std::optional<QString>& unreadableReason,
    QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(DashboardTexts::wrappable(caption), this))
    , m_timing(timing)
    , m_toggle(new QCheckBox(this))
{
    setObjectName(QStringLiteral("calendarSwitchRow"));
    // The id lives only in this property; the row itself never reads it again.
    setProperty("calendarId", id);
    // Takes SetupRow's minimum height, so these rows match the setup rows in the same group.
    setMinimumHeight(SetupRow::minimumRowHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(12);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Names from outside, however long, wrap rather than widen the page.
    auto* name = new QLabel(DashboardTexts::wrappable(title), this);
    name->setObjectName(QStringLiteral("calendarTitle"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    texts->addWidget(name);
    m_caption->setObjectName(QStringLiteral("calendarCaption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setWordWrap(true);
    KitLook::setFont(m_caption, KitLook::TextStyle::caption);
    KitLook::makeSecondary(m_caption);
    texts->addWidget(m_caption);
    if (unreadableReason) {
        // The store's own words: plain text, wrapped rather than clipped.
        m_unreadable = new QLabel(DashboardTexts::wrappable(*unreadableReason), this);
        m_unreadable->setObjectName(QStringLiteral("calendarUnreadable"));
        m_unreadable->setTextFormat(Qt::PlainText);
        m_unreadable->setWordWrap(true);
        m_unreadable->setTextInteractionFlags(Qt::TextSelectableByMouse);
        KitLook::setFont(m_unreadable, KitLook::TextStyle::caption);
        KitLook::makeDestructive(m_unreadable);
        texts->addWidget(m_unreadable);
    }
    // A stretch of 1 gives the texts all the spare width, which keeps the timing control and the
    // switch at the right edge.
    layout->addLayout(texts, 1);

    // With a null timing the row shows just the switch.
    if (m_timing) layout->addWidget(m_timing, 0, Qt::AlignVCenter);
    m_toggle->setObjectName(QStringLiteral("calendarSwitch"));
    m_toggle->setAccessibleName(switchLabel);
    if (unreadableReason) m_toggle->setAccessibleDescription(*unreadableReason);
    layout->addWidget(m_toggle, 0, Qt::AlignVCenter);
}

} // namespace vantorel
