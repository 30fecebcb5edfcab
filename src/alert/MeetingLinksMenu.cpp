/*
 * Adds the event's meeting links to a menu: nothing for none, one "Join meeting" action for a
 * single link, or a submenu of numbered hosts for several.
 */
#include "alert/MeetingLinksMenu.h"

#include "alert/MeetingLinkLabel.h"

#include <QMenu>

namespace vantorel {

namespace {

QString menuText(QString text)
{
    // Doubled ampersands show literally instead of marking a shortcut key: "a&b" becomes "a&&b".
    return text.replace(u'&', QStringLiteral("&&"));
}

QAction* addLink(QMenu* menu, const QString& title, const Url& url, const std::function<void(const Url&)>& open)
{
    QAction* action = menu->addAction(menuText(title));
    action->setData(url.text());
    // The menu closes at once; `open` tells of a link that did not open where the menu was.
    QObject::connect(action, &QAction::triggered, menu, [url, open] {
        if (open) open(url);
    });
    return action;
}

} // namespace

void MeetingLinksMenu::addTo(QMenu* menu) const
{
    const QList<Url> links = m_event.meetingLinks();
    if (links.isEmpty()) return;
    if (links.size() == 1) {
        addLink(menu, QStringLiteral("Join meeting"), links.first(), m_open);
        return;
    }
    QMenu* submenu = menu->addMenu(QStringLiteral("Join meeting"));
    submenu->setObjectName(QStringLiteral("joinMeetingMenu"));
    for (qsizetype i = 0; i < links.size(); ++i)
        addLink(submenu, MeetingLinkLabel::title(links[i], i), links[i], m_open);
}

} // namespace vantorel
