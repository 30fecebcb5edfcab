#include "platform/LinkDetector.h"

#include "engine/ConferenceLinks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

std::vector<std::string> texts(const QList<Url>& urls)
{
    std::vector<std::string> out;
    for (const Url& u : urls)
        out.push_back(u.text().toStdString());
    return out;
}

std::vector<std::string> detect(const QString& text, qsizetype limit = 256)
{
    return texts(LinkDetector::links(text, limit));
}

QList<Url> discover(const QString& text, const QStringList& domains = {}, const QStringList& patterns = {})
{
    return ConferenceLinks::allURLs(std::nullopt, text, domains, patterns, LinkDetector::links);
}

// What every discovery must hold, whatever the text: safe links within the size cap, each once.
void expectSafe(const QList<Url>& urls)
{
    EXPECT_LE(urls.size(), ConferenceLinks::maximumDetectedLinks);
    for (const Url& u : urls) {
        EXPECT_TRUE(ConferenceLinks::safeMeetingURL(u)) << u.text().left(200).toStdString();
        EXPECT_LE(u.text().toUtf8().size(), ConferenceLinks::maximumURLBytes);
    }
    EXPECT_EQ(ConferenceLinks::uniqueSafeURLs(urls), urls);
}

using Links = std::vector<std::string>;

} // namespace

TEST(LinkDetectorTest, FindsLinksAndWhereTheyEnd)
{
    const struct {
        QString text;
        Links links;
    } cases[] = {
        { u"Join: https://zoom.us/j/123?pwd=a1. Thanks!"_qs, { "https://zoom.us/j/123?pwd=a1" } },
        { u"Join:https://zoom.us/j/1"_qs, { "https://zoom.us/j/1" } },
        { u"(https://meet.google.com/abc-defg-hij)"_qs, { "https://meet.google.com/abc-defg-hij" } },
        { u"[Join](https://zoom.us/j/1), or call"_qs, { "https://zoom.us/j/1" } },
        { u"<https://zoom.us/j/1><https://zoom.us/j/2>"_qs,
            { "https://zoom.us/j/1", "https://zoom.us/j/2" } },
        { u"\"https://zoom.us/j/1\" and 'https://zoom.us/j/2'"_qs,
            { "https://zoom.us/j/1", "https://zoom.us/j/2" } },
        { u"\u201chttps://zoom.us/j/1\u201d"_qs, { "https://zoom.us/j/1" } },
        { u"see https://en.example.org/wiki/A_(b)."_qs, { "https://en.example.org/wiki/A_(b)" } },
        { u"https://zoom.us/j/1?x=[a]"_qs, { "https://zoom.us/j/1?x=[a]" } },
        { u"https://zoom.us/j/1#frag!?"_qs, { "https://zoom.us/j/1#frag" } },
        { u"zoommtg://zoom.us/join?confno=123&pwd=x"_qs, { "zoommtg://zoom.us/join?confno=123&pwd=x" } },
        { u"https://b\u00fccher.example/caf\u00e9"_qs, { "https://b\u00fccher.example/caf\u00e9" } },
        // Emphasis around a link, and a scheme right after other text.
        { u"Join: **https://zoom.us/j/1**"_qs, { "https://zoom.us/j/1" } },
        { u"*https://zoom.us/j/1*, __https://zoom.us/j/2__ ~~https://zoom.us/j/3~~"_qs,
            { "https://zoom.us/j/1", "https://zoom.us/j/2", "https://zoom.us/j/3" } },
        { u"(**https://zoom.us/j/1**)."_qs, { "https://zoom.us/j/1" } },
        { u"url=https://zoom.us/j/1&x=1"_qs, { "https://zoom.us/j/1&x=1" } },
        { u"\u4f1a\u8bae\u94fe\u63a5https://zoom.us/j/1 \u52a0\u5165"_qs, { "https://zoom.us/j/1" } },
        { u"Joinhttps://zoom.us/j/1"_qs, { "Joinhttps://zoom.us/j/1" } }, // the letters are its scheme
        { u"\u00e9https://zoom.us/j/1 1https://zoom.us/j/2"_qs, { "https://zoom.us/j/1", "https://zoom.us/j/2" } },
        { u"path/https://zoom.us/j/1 50%https://zoom.us/j/2 a@https://zoom.us/j/3"_qs, {} },
        // Without a scheme: completed with https.
        { u"dial in at zoom.us/j/123, thanks"_qs, { "https://zoom.us/j/123" } },
        { u"www.acme.example."_qs, { "https://www.acme.example" } },
        { u"acme.example:8443/room?x=1"_qs, { "https://acme.example:8443/room?x=1" } },
        { u"acme.example:notaport"_qs, { "https://acme.example" } },
        { u"b\u00fccher.example/x"_qs, { "https://b\u00fccher.example/x" } },
        { u"a https://x.example/1 b www.y.example c"_qs, { "https://x.example/1", "https://www.y.example" } },
        // Not links.
        { u"mail jane.doe@zoom.us today"_qs, {} },
        { u"e.g. i.e. v2.0 1.5 file_name.txt_ a.b"_qs, {} },
        { u"http:// https:// nothing"_qs, {} },
        { u"https://zoom.us/j/%zz"_qs, {} },
        { u"path/zoom.us/j/1 x_zoom.us/j/1"_qs, {} },
        { u""_qs, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect(c.text), c.links) << c.text.toStdString();
}

TEST(LinkDetectorTest, StopsAtTheLimit)
{
    const QString text = u"zoom.us/j/1 zoom.us/j/2 zoom.us/j/3 zoom.us/j/4"_qs;
    EXPECT_EQ(detect(text, 2), (Links { "https://zoom.us/j/1", "https://zoom.us/j/2" }));
    EXPECT_EQ(detect(text, 0), Links {});
}

TEST(LinkDiscoveryTest, FindsMeetingLinksInNotes)
{
    const QString notes
        = u"Agenda: roadmap (see https://docs.acme.example/plan).\n"
          u"Join Zoom Meeting\nhttps://acme.zoom.us/j/85512345678?pwd=Qk9xT1\n\n"
          u"Or Meet: meet.google.com/abc-defg-hij\nOr the room: https://video.acme.example/r/42"_qs;
    EXPECT_EQ(texts(discover(notes, {}, { u"https://video.acme.example/r/*"_qs })),
        (Links { "https://acme.zoom.us/j/85512345678?pwd=Qk9xT1", "https://meet.google.com/abc-defg-hij",
            "https://video.acme.example/r/42" }));
}

TEST(LinkDiscoveryTest, TheDirectLinkComesFirstAndOnce)
{
    const auto direct = Url::parse(u"https://zoom.us/j/42?pwd=x"_qs);
    const QString notes = u"Meet: meet.google.com/abc-defg-hij or HTTPS://ZOOM.US:443/j/42?pwd=x"_qs;
    EXPECT_EQ(texts(ConferenceLinks::allURLs(direct, notes, {}, {}, LinkDetector::links)),
        (Links { "https://zoom.us/j/42?pwd=x", "https://meet.google.com/abc-defg-hij" }));
}

TEST(LinkDiscoveryTest, HostileText)
{
    // 131,072 characters of distinct meeting links: only the first 256 found are examined.
    QString manyLinks;
    for (int i = 0; manyLinks.size() < ConferenceLinks::maximumTextCharacters; ++i)
        manyLinks += u"https://zoom.us/j/%1 "_qs.arg(i, 6, 10, QChar(u'0'));
    QList<Url> found = discover(manyLinks);
    expectSafe(found);
    ASSERT_EQ(found.size(), 256);
    EXPECT_EQ(found.last().text(), u"https://zoom.us/j/000255");

    // A link beyond the 131,072nd character is not read; one that ends right at it is.
    const QString link = u"https://zoom.us/j/42"_qs;
    EXPECT_TRUE(discover(QString(ConferenceLinks::maximumTextCharacters, u' ') + link).isEmpty());
    EXPECT_EQ(texts(discover(QString(ConferenceLinks::maximumTextCharacters - link.size(), u' ') + link)),
        Links { link.toStdString() });

    // Unbalanced brackets around and after a link.
    const QString brackets = QString(60000, u'(') + link + QString(60000, u')') + u"[[[(]"_qs;
    found = discover(brackets);
    expectSafe(found);
    EXPECT_EQ(texts(found), Links { link.toStdString() });

    // 10,000 fragments of a scheme in every broken form, then one real link.
    QString fragments;
    const QString forms[] = { u"http"_qs, u"http:"_qs, u"http:/"_qs, u"http://"_qs, u"httphttp"_qs,
        u"http://("_qs, u"http://?"_qs, u"https:/ /"_qs, u".http."_qs, u"http:http"_qs };
    for (int i = 0; i < 10000; ++i)
        fragments += forms[i % 10] + u' ';
    found = discover(fragments + link);
    expectSafe(found);
    EXPECT_EQ(texts(found), Links { link.toStdString() });
    found = discover(QString(u"http"_qs).repeated(10000) + u"://zoom.us/j/1"_qs);
    expectSafe(found);
    EXPECT_TRUE(found.isEmpty());

    // Very long hosts: one in the size cap is kept, one beyond it is not.
    const QString label = QString(63, u'a') + u'.';
    QString host;
    while (host.size() + label.size() < 8100)
        host += label;
    const QString longHost = u"https://"_qs + host + u"zoom.us/j/1"_qs;
    ASSERT_LE(longHost.size(), 8192);
    EXPECT_EQ(texts(discover(u"x "_qs + longHost + u" y"_qs)), Links { longHost.toStdString() });
    EXPECT_TRUE(discover(u"https://"_qs + host + host + u"zoom.us/j/1"_qs).isEmpty());
    EXPECT_TRUE(discover(u"https://"_qs + QString(200000, u'a') + u".zoom.us/j/1"_qs).isEmpty());

    // Just under and just over 8,192 bytes, counted in UTF-8.
    const QString base = u"https://zoom.us/j/1?pwd="_qs;
    const QString at8192 = base + QString(8192 - base.size(), u'a');
    EXPECT_EQ(texts(discover(at8192)), Links { at8192.toStdString() });
    EXPECT_TRUE(discover(at8192 + u'a').isEmpty());
    const QString wide = base + QString(4000, u'\u00e9'); // 4024 characters, 8024 bytes
    EXPECT_EQ(discover(wide).size(), 1);
    EXPECT_TRUE(discover(wide + QString(100, u'\u00e9')).isEmpty());

    // User and password parts, and schemes that must never be offered.
    const QString unsafe = u"https://user@zoom.us/j/1 https://user:secret@zoom.us/j/2 https://:@zoom.us/j/3 "
                           u"javascript://zoom.us/j/4%0Aalert(1) file:///home/jane/zoom.us/j/5 "
                           u"file://zoom.us/j/6 zoommtg://jane:pw@zoom.us/join ftp://zoom.us/j/7 "
                           u"javascript:alert(1)//zoom.us"_qs;
    found = discover(unsafe, { u"zoom.us"_qs }, { u"https://zoom.us/*"_qs });
    expectSafe(found);
    EXPECT_TRUE(found.isEmpty()) << texts(found).front();
}
