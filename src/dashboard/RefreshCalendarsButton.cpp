#include "dashboard/RefreshCalendarsButton.h"

#include "app/AppModel.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QPointer>

namespace vantorel {

namespace {

QCoro::Task<> runRefresh(QPointer<AppModel> model)
{
    if (!model) co_return;
    co_await model->refresh();
}

} // namespace

void RefreshCalendarsButton::refresh(AppModel& model)
{
    runRefresh(QPointer<AppModel>(&model));
}

RefreshCalendarsButton::RefreshCalendarsButton(AppModel& model, QWidget* parent)
    : QToolButton(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("refreshCalendarsButton"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, [this] { refresh(m_model); });
    connect(&model, &AppModel::isRefreshingChanged, this, &RefreshCalendarsButton::update);
    update();
}

void RefreshCalendarsButton::update()
{
    const bool busy = m_model.isRefreshing();
    setText(busy ? QStringLiteral("Refreshing calendars\u2026") : QStringLiteral("Refresh calendars"));
    setToolTip(busy ? QStringLiteral("Refreshing calendars\u2026")
                    : ShortcutHint::hint(QStringLiteral("Refresh calendars"), shortcut()));
    // The busy state shows the busy title; the symbol stays for the idle one.
    Symbol::attach(this, busy ? QString() : QStringLiteral("arrow.clockwise"));
    setEnabled(!busy);
}

} // namespace vantorel
