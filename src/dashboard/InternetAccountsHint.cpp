#include "dashboard/InternetAccountsHint.h"

#include "dashboard/DashboardTexts.h"
#include "dashboard/TileColors.h"
#include "sources/CalendarService.h"
#include "ui/PillButton.h"
#include "ui/SetupRow.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

InternetAccountsHint::InternetAccountsHint(CalendarService& calendar, QWidget* parent)
    : QWidget(parent)
    , m_calendar(calendar)
{
    setObjectName(QStringLiteral("internetAccountsHint"));
    m_open = new QPushButton(DashboardTexts::internetAccountsButton());
    m_open->setObjectName(QStringLiteral("openInternetAccounts"));
    PillButton::apply(m_open);
    // When the desktop offers no online accounts, the service says so in its error sentence.
    connect(m_open, &QPushButton::clicked, this, [this] { m_calendar.openInternetAccounts(); });

    m_row = new SetupRow(QStringLiteral("at"), TileColors::blue, QStringLiteral("Use Google or Outlook?"),
        DashboardTexts::internetAccountsSubtitle(), true, m_open, this);
    m_row->setObjectName(QStringLiteral("internetAccountsRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);
}

} // namespace vantorel
