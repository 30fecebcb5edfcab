#include "dashboard/RefreshCalendarsButton.h"

#include "app/AppModel.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QPainter>
#include <QPixmap>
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
    m_progress.setStartValue(0);
    m_progress.setEndValue(360);
    m_progress.setDuration(1000);
    m_progress.setLoopCount(-1);
    connect(&m_progress, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { drawProgress(v.toInt()); });
    connect(&model, &AppModel::isRefreshingChanged, this, &RefreshCalendarsButton::update);
    update();
}

void RefreshCalendarsButton::update()
{
    const bool busy = m_model.isRefreshing();
    setText(busy ? QStringLiteral("Refreshing calendars\u2026") : QStringLiteral("Refresh calendars"));
    setToolTip(busy ? QStringLiteral("Refreshing calendars\u2026")
                    : ShortcutHint::hint(QStringLiteral("Refresh calendars"), shortcut()));
    setEnabled(!busy);
    // Never narrower than the longer title once shown: the busy title is not cut short, and the
    // toolbar does not shift at each refresh.
    setMinimumWidth(std::max(minimumWidth(), sizeHint().width()));
    if (busy) {
        Symbol::attach(this, QString());
        if (m_progress.state() != QAbstractAnimation::Running) m_progress.start();
        drawProgress(m_progress.currentValue().toInt());
    } else {
        m_progress.stop();
        Symbol::attach(this, QStringLiteral("arrow.clockwise"));
    }
}

void RefreshCalendarsButton::drawProgress(int degrees)
{
    // An open ring in the colour of the button's text, turned a little each frame. The button is
    // disabled while it shows: the picture is drawn for that state rather than faded by the style.
    const QSize size = iconSize().isValid() ? iconSize() : QSize(16, 16);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = std::max<qreal>(1.5, size.width() / 9.0);
        painter.setPen(QPen(palette().color(QPalette::Disabled, QPalette::ButtonText), width, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(width, width, -width, -width);
        painter.drawArc(ring, -degrees * 16, 270 * 16);
    }
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    setIcon(icon);
}

} // namespace vantorel
