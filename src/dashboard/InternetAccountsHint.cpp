/*
 * Builds a setup row pointing to the desktop's online accounts, with an open button only where the
 * calendar service offers them, and a failure line beneath it that the button's outcome feeds and
 * that clears when the application hides this hint.
 */
#include "dashboard/InternetAccountsHint.h"

#include "dashboard/DashboardTexts.h"
#include "dashboard/HandoffFailureLine.h"
#include "dashboard/TileColors.h"
#include "sources/CalendarService.h"
#include "ui/PillButton.h"
#include "ui/SetupRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

InternetAccountsHint::InternetAccountsHint(CalendarService& calendar, QWidget* parent)
    : QWidget(parent)
    , m_calendar(calendar)
    , m_failure(new HandoffFailureLine(QStringLiteral("internetAccountsFailure")))
{
    setObjectName(QStringLiteral("internetAccountsHint"));
    // The button only where the desktop's online accounts settings are installed; elsewhere the
    // row says where such accounts come from instead.
    const bool offered = calendar.offersOnlineAccounts();
    if (offered) {
        m_open = new QPushButton(DashboardTexts::internetAccountsButton(calendar.desktop()));
        m_open->setObjectName(QStringLiteral("openInternetAccounts"));
        PillButton::apply(m_open);
        // Each press reports its outcome, so a success hides a failure left by an earlier press.
        connect(m_open, &QPushButton::clicked, this, [this] { m_failure->report(m_calendar.openInternetAccounts()); });
    }
    // Without the offer `m_open` stays null and the row gets no trailing control.
    m_row = new SetupRow(QStringLiteral("at"), TileColors::blue, QStringLiteral("Use Google or Outlook?"),
        offered ? DashboardTexts::internetAccountsSubtitle(calendar.desktop()) : DashboardTexts::accountsElsewhereSubtitle(), true,
        m_open, this);
    m_row->setObjectName(QStringLiteral("internetAccountsRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_row);
    // Under the row, inset as its text is.
    auto* failure = new QHBoxLayout;
    failure->setContentsMargins(14, 0, 14, 10);
    failure->addWidget(m_failure);
    layout->addLayout(failure);
    m_failure->clearWhenLeaving(this);
}

} // namespace vantorel
