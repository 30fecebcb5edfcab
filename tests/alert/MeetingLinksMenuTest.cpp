/*
 * Checks the Join meeting menu entries. MeetingLinkLabel::title numbers a link and names its host.
 * MeetingLinksMenu adds nothing, one direct item, or one numbered submenu to a QMenu, depending on
 * how many distinct links an event has. Each menu is built from an event whose first link is the
 * join link and whose other links are extras, with an opener that records what a triggered action
 * opens.
 */
#include "alert/MeetingLinksMenu.h"

#include "alert/MeetingLinkLabel.h"
#include "support/FakeUrlOpener.h"
#include "support/TestPrinters.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Dereferences the parse result unchecked, so every text passed here must parse as a Url.
Url link(const char* text)
{
    return *Url::parse(QString::fromUtf8(text));
}

// The shown number is the index plus one, with no wrap even at the qint64 maximum. The port is
// dropped, the host keeps its letter case, and links without a host are titled Meeting.
TEST(MeetingLinkLabelTest, NumbersFromTheIndexAndNamesTheHost)
{
    const struct {
        const char* url;
        qint64 index;
        const char* title;
    } cases[] = {
        { "https://meet.example.com/abc", 0, "1. meet.example.com" },
        { "https://video.example.org/x?y=1", 1, "2. video.example.org" },
        { "https://Meet.Example.com:8443/abc", 4, "5. Meet.Example.com" },
        { "zoommtg:join?confno=1", 2, "3. Meeting" },
        { "mailto:someone@example.com", 0, "1. Meeting" },
        { "https://h.example.com/", std::numeric_limits<qint64>::max(),
            "9223372036854775808. h.example.com" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingLinkLabel::title(link(c.url), c.index), QString::fromUtf8(c.title)) << c.url;
}

class MeetingLinksMenuTest : public ::testing::Test {
protected:
    static AlertOccurrence event(QList<Url> links)
    {
        // The first link becomes joinURL and only the remainder goes to joinURLs, so joinURLs
        // stays unset for zero or one link.
        AlertOccurrence o { .id = QStringLiteral("apple:E"), .title = QStringLiteral("Sync"), .date = 0 };
        if (!links.isEmpty()) o.joinURL = links.takeFirst();
        if (!links.isEmpty()) o.joinURLs = links;
        return o;
    }

    // Opens through the test's own opener.
    MeetingLinksMenu menuFor(QList<Url> links)
    {
        // The lambda captures this so that triggered actions land in the fixture's opener; the
        // fixture must outlive the menu.
        return MeetingLinksMenu(event(std::move(links)), [this](const Url& url) { opener.open(url); });
    }

    FakeUrlOpener opener;
};

TEST_F(MeetingLinksMenuTest, NoLinkAddsNothing)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Before"));
    menuFor({}).addTo(&menu);
    // Only the action added beforehand remains.
    EXPECT_EQ(menu.actions().size(), 1);
}

TEST_F(MeetingLinksMenuTest, OneLinkIsADirectItem)
{
    QMenu menu;
    menuFor({ link("https://meet.example.com/abc") }).addTo(&menu);
    ASSERT_EQ(menu.actions().size(), 1);
    QAction* join = menu.actions().first();
    EXPECT_EQ(join->text(), QStringLiteral("Join meeting"));
    // A single link is a plain action, not a submenu.
    EXPECT_FALSE(join->menu());
    join->trigger();
    EXPECT_EQ(opener.opened, QStringList { "https://meet.example.com/abc" });
}

TEST_F(MeetingLinksMenuTest, SeveralLinksMakeANumberedSubmenuInOrder)
{
    QMenu menu;
    menuFor({ link("https://meet.example.com/abc"), link("https://a%26b.example.org/x"),
                link("https://MEET.example.com/abc"), link("zoommtg://zoom.example.com/join?c=9") })
        .addTo(&menu);
    ASSERT_EQ(menu.actions().size(), 1);
    QMenu* submenu = menu.actions().first()->menu();
    ASSERT_TRUE(submenu);
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Join meeting"));
    QStringList titles, data;
    for (QAction* action : submenu->actions()) {
        titles.append(action->text());
        data.append(action->data().toString());
    }
    // The repeated link (other letter case of the host) is offered once; "&" is not a mnemonic.
    EXPECT_EQ(titles, (QStringList { "1. meet.example.com", "2. a&&b.example.org", "3. zoom.example.com" }));
    // Each action's data carries its link as written, with percent escapes kept.
    EXPECT_EQ(data,
        (QStringList { "https://meet.example.com/abc", "https://a%26b.example.org/x",
            "zoommtg://zoom.example.com/join?c=9" }));
    // Triggering the third action opens that link and no other.
    submenu->actions()[2]->trigger();
    EXPECT_EQ(opener.opened, QStringList { "zoommtg://zoom.example.com/join?c=9" });
}

} // namespace
} // namespace vantorel::test
