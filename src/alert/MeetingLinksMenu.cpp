#include "alert/MeetingLinksMenu.h"

#include "alert/MeetingLinkLabel.h"
#include "platform/UrlOpener.h"

#include <QMenu>

namespace vantorel {

namespace {

QString menuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

void open(const Url& url)
{
    // Nobody waits for the answer: the menu has closed and nothing else changes.
    UrlOpener::standard().open(url);
}

QAction* addLink(QMenu* menu, const QString& title, const Url& url)
{
    QAction* action = menu->addAction(menuText(title));
    action->setData(url.text());
    QObject::connect(action, &QAction::triggered, menu, [url] { open(url); });
    return action;
}

} // namespace

void MeetingLinksMenu::addTo(QMenu* menu) const
{
    const QList<Url> links = m_event.meetingLinks();
    if (links.isEmpty()) return;
    if (links.size() == 1) {
        addLink(menu, QStringLiteral("Join meeting"), links.first());
        return;
    }
    QMenu* submenu = menu->addMenu(QStringLiteral("Join meeting"));
    submenu->setObjectName(QStringLiteral("joinMeetingMenu"));
    for (qsizetype i = 0; i < links.size(); ++i)
        addLink(submenu, MeetingLinkLabel::title(links[i], i), links[i]);
}

} // namespace vantorel
