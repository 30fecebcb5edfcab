#include "engine/ConferenceLinks.h"

#include "engine/ConferenceURLPattern.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

Url url(const QString& text)
{
    return Url::parse(text).value();
}

std::vector<std::string> texts(const QList<Url>& urls)
{
    std::vector<std::string> out;
    for (const Url& u : urls)
        out.push_back(u.text().toStdString());
    return out;
}

std::vector<std::string> texts(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

std::optional<std::string> text(const std::optional<QString>& s)
{
    return s ? std::optional(s->toStdString()) : std::nullopt;
}

// A finder that "finds" the given addresses, whatever the text.
ConferenceLinks::LinkFinder finding(const QStringList& addresses)
{
    return [addresses](const QString&, qsizetype limit) {
        QList<Url> out;
        for (const QString& a : addresses)
            if (out.size() < limit) out.append(url(a));
        return out;
    };
}

QList<Url> discover(const QStringList& found, const QStringList& domains = {},
    const QStringList& patterns = {}, const std::optional<Url>& direct = std::nullopt)
{
    return ConferenceLinks::allURLs(direct, QStringLiteral("notes"), domains, patterns, finding(found));
}

bool recognized(const QString& address, const QStringList& domains = {}, const QStringList& patterns = {})
{
    return !discover({ address }, domains, patterns).isEmpty();
}

} // namespace

TEST(ConferenceLinksTest, NormalizedDomain)
{
    const QString label63(63, u'a');
    const QString label64(64, u'a');
    // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 characters
    const QString longest = label63 + u'.' + label63 + u'.' + label63 + u'.' + QString(61, u'b');
    const struct {
        QString input;
        std::optional<std::string> expected;
    } cases[] = {
        { u"  Zoom.US \t"_qs, "zoom.us" },
        { u"\nacme-meet.example.com\r\n"_qs, "acme-meet.example.com" },
        { u"localhost"_qs, std::nullopt },
        { u"zoom.us."_qs, std::nullopt },
        { u"zoom..us"_qs, std::nullopt },
        { u".zoom.us"_qs, std::nullopt },
        { label64 + u".example"_qs, std::nullopt },
        { label63 + u".example"_qs, (label63 + u".example"_qs).toStdString() },
        { u"-zoom.us"_qs, std::nullopt },
        { u"zoom-.us"_qs, std::nullopt },
        { u"my_host.example"_qs, std::nullopt },
        { u"*.zoom.us"_qs, std::nullopt },
        { u"zoom.us:443"_qs, std::nullopt },
        { u"zoom us.example"_qs, std::nullopt },
        { u"bücher.example"_qs, std::nullopt },
        { u""_qs, std::nullopt },
        { longest, longest.toStdString() },
        { longest + u'b', std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(ConferenceLinks::normalizedDomain(c.input)), c.expected) << c.input.toStdString();
}

TEST(ConferenceLinksTest, CustomDomainsAreNormalisedUniqueAndSorted)
{
    const QString input = u"Zoom.us\n  zoom.us \n\nnot a domain\r\nb.example\u2028a.example\u0085ZOOM.US"_qs;
    EXPECT_EQ(texts(ConferenceLinks::customDomains(input)),
        (std::vector<std::string> { "a.example", "b.example", "zoom.us" }));
    EXPECT_TRUE(ConferenceLinks::customDomains(u"\n\n"_qs).isEmpty());
}

TEST(ConferenceLinksTest, BuiltInDomainsAreValidAndInProviderOrder)
{
    const QStringList& domains = ConferenceLinks::domains();
    ASSERT_EQ(domains.size(), 15);
    for (const QString& d : domains)
        EXPECT_EQ(ConferenceLinks::normalizedDomain(d), d);
    EXPECT_EQ(domains.first(), u"zoom.us");
    EXPECT_EQ(domains[3], u"meet.google.com");
    EXPECT_EQ(domains.last(), u"chime.aws");
}

TEST(ConferenceURLPatternTest, ParsingNormalisesSchemeAndHostAndKeepsTheTail)
{
    const auto pattern = ConferenceURLPattern::parse(u"  HTTPS://Meet.ACME.example/Rooms/*?Key  "_qs);
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->value, u"https://meet.acme.example/Rooms/*?Key");
    EXPECT_EQ(pattern->scheme, u"https");
    EXPECT_EQ(pattern->host, u"meet.acme.example");
    EXPECT_FALSE(pattern->subdomainsOnly);
    EXPECT_EQ(pattern->tail, QByteArray("/Rooms/*?Key"));

    const auto wildcard = ConferenceURLPattern::parse(u"http://*.Acme.example/"_qs);
    ASSERT_TRUE(wildcard);
    EXPECT_EQ(wildcard->value, u"http://*.acme.example/");
    EXPECT_EQ(wildcard->host, u"acme.example");
    EXPECT_TRUE(wildcard->subdomainsOnly);
    EXPECT_EQ(wildcard->tail, QByteArray("/"));
}

TEST(ConferenceURLPatternTest, RejectsInvalidPatterns)
{
    const QString prefix = u"https://acme.example/"_qs;
    const QString longest = prefix + QString(1024 - prefix.size(), u'a');
    EXPECT_TRUE(ConferenceURLPattern::parse(longest));
    const QString rejected[] = {
        longest + u'a',
        u"https://acme.example"_qs,
        u"https://acme.example/a b"_qs,
        u"https://acme.example/a\\b"_qs,
        u"https://acme.example/\u00e9"_qs,
        u"https://acme.example/a\tb"_qs,
        u"https://acme.example:8443/room"_qs,
        u"https://user@acme.example/room"_qs,
        u"ftp://acme.example/room"_qs,
        u"acme.example/room"_qs,
        u"https:///room"_qs,
        u"https://*./room"_qs,
        u"https://a*.acme.example/room"_qs,
        u"https://*.*.acme.example/room"_qs,
        u"https://localhost/room"_qs,
        u""_qs,
    };
    for (const QString& text : rejected)
        EXPECT_FALSE(ConferenceURLPattern::parse(text)) << text.toStdString();
}

TEST(ConferenceURLPatternTest, Matching)
{
    const QString long8192 = u"https://acme.example/"_qs + QString(8191, u'a');
    const struct {
        QString pattern;
        QString url;
        bool matches;
    } cases[] = {
        { u"https://acme.example/room"_qs, u"https://acme.example/room"_qs, true },
        { u"https://acme.example/room"_qs, u"HTTPS://ACME.example/room"_qs, true },
        { u"https://acme.example/room"_qs, u"https://acme.example:443/room"_qs, true },
        { u"https://acme.example/room"_qs, u"https://acme.example:8443/room"_qs, false },
        { u"http://acme.example/room"_qs, u"http://acme.example:80/room"_qs, true },
        { u"http://acme.example/room"_qs, u"http://acme.example:443/room"_qs, false },
        { u"https://acme.example/room"_qs, u"http://acme.example/room"_qs, false },
        { u"https://acme.example/room"_qs, u"https://user@acme.example/room"_qs, false },
        { u"https://acme.example/room"_qs, u"https://sub.acme.example/room"_qs, false },
        // A plain path admits no query, fragment, deeper path or other case.
        { u"https://acme.example/room"_qs, u"https://acme.example/room?x=1"_qs, false },
        { u"https://acme.example/room"_qs, u"https://acme.example/room?"_qs, false },
        { u"https://acme.example/room"_qs, u"https://acme.example/room#top"_qs, false },
        { u"https://acme.example/room"_qs, u"https://acme.example/room/deeper"_qs, false },
        { u"https://acme.example/room"_qs, u"https://acme.example/Room"_qs, false },
        { u"https://acme.example/room*"_qs, u"https://acme.example/room?x=1"_qs, true },
        { u"https://acme.example/room*"_qs, u"https://acme.example/roomier#f"_qs, true },
        { u"https://acme.example/room*"_qs, u"https://acme.example/room"_qs, true },
        { u"https://acme.example/room*"_qs, u"https://acme.example/roo"_qs, false },
        { u"https://acme.example/*/join"_qs, u"https://acme.example/a/b/join"_qs, true },
        { u"https://acme.example/*/join"_qs, u"https://acme.example/a/b/join/x"_qs, false },
        { u"https://acme.example/*a*b"_qs, u"https://acme.example/xxaxxaxxb"_qs, true },
        { u"https://acme.example/*a*b"_qs, u"https://acme.example/xxbxxa"_qs, false },
        // "?" stands for one byte, the one that opens a query included.
        { u"https://acme.example/r?om"_qs, u"https://acme.example/room"_qs, true },
        { u"https://acme.example/r?om"_qs, u"https://acme.example/rom"_qs, false },
        { u"https://acme.example/room?"_qs, u"https://acme.example/room?"_qs, true },
        { u"https://acme.example/room?"_qs, u"https://acme.example/room"_qs, false },
        // An empty path is "/".
        { u"https://acme.example/"_qs, u"https://acme.example"_qs, true },
        // Subdomains only.
        { u"https://*.acme.example/"_qs, u"https://team.acme.example/"_qs, true },
        { u"https://*.acme.example/"_qs, u"https://a.b.acme.example"_qs, true },
        { u"https://*.acme.example/"_qs, u"https://acme.example/"_qs, false },
        { u"https://*.acme.example/"_qs, u"https://notacme.example/"_qs, false },
        // Escapes are compared as written.
        { u"https://acme.example/a%20b"_qs, u"https://acme.example/a%20b"_qs, true },
        { u"https://acme.example/a/b"_qs, u"https://acme.example/a%2Fb"_qs, false },
        { u"https://acme.example/caf%C3%A9"_qs, u"https://acme.example/caf\u00e9"_qs, true },
        // International hosts compare in their ASCII form.
        { u"https://xn--bcher-kva.example/*"_qs, u"https://b\u00fccher.example/room"_qs, true },
        { u"https://xn--bcher-kva.example/*"_qs, u"https://B\u00dcCHER.example/room"_qs, true },
        // A target beyond 8192 bytes never matches.
        { u"https://acme.example/*"_qs, long8192, true },
        { u"https://acme.example/*"_qs, long8192 + u'a', false },
    };
    for (const auto& c : cases) {
        const auto pattern = ConferenceURLPattern::parse(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern.toStdString();
        EXPECT_EQ(pattern->matches(url(c.url)), c.matches)
            << c.pattern.toStdString() << " ~ " << c.url.toStdString();
    }
}

TEST(ConferenceLinksTest, CustomPatternsAreNormalisedUniqueAndSorted)
{
    EXPECT_EQ(text(ConferenceLinks::normalizedPattern(u"HTTP://ACME.example/X"_qs)), "http://acme.example/X");
    EXPECT_EQ(text(ConferenceLinks::normalizedPattern(u"acme.example/X"_qs)), std::nullopt);
    const QString input
        = u"https://b.example/*\nHTTPS://B.EXAMPLE/*\n\nbad pattern\r\nhttps://a.example/x\u2029"
          u"https://*.a.example/"_qs;
    EXPECT_EQ(texts(ConferenceLinks::customPatterns(input)),
        (std::vector<std::string> { "https://*.a.example/", "https://a.example/x", "https://b.example/*" }));
}

TEST(ConferenceLinksTest, BuiltInProviderRules)
{
    const struct {
        QString url;
        bool recognized;
    } cases[] = {
        // Zoom: any subdomain, a meeting path with something after the prefix.
        { u"https://zoom.us/j/123456789?pwd=abc"_qs, true },
        { u"https://acme.zoom.us/j/123456789"_qs, true },
        { u"https://ZOOM.US/j/1"_qs, true },
        { u"https://zoom.us/my/jane"_qs, true },
        { u"https://zoom.us/s/1"_qs, true },
        { u"https://zoom.us/w/1"_qs, true },
        { u"https://zoom.us/wc/join/1"_qs, true },
        { u"https://zoom.us/%6A/123"_qs, true },
        { u"https://zoom.us/j/"_qs, false },
        { u"https://zoom.us/"_qs, false },
        { u"https://zoom.us"_qs, false },
        { u"https://zoom.us/J/1"_qs, false },
        { u"https://notzoom.us/j/1"_qs, false },
        { u"https://zoom.us.acme.example/j/1"_qs, false },
        { u"https://acme.example%2F.zoom.us/j/1"_qs, false },
        // Teams: the exact hosts only.
        { u"https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0"_qs, true },
        { u"https://teams.live.com/meet/9312345"_qs, true },
        { u"https://emea.teams.microsoft.com/l/meetup-join/x"_qs, false },
        { u"https://teams.microsoft.com/l/meetup-join/"_qs, false },
        // Webex.
        { u"https://acme.webex.com/meet/jane"_qs, true },
        { u"https://acme.webex.com/join/jane"_qs, true },
        { u"https://acme.webex.com/acme/j.php?MTID=m123"_qs, true },
        { u"https://acme.webex.com/acme/j.php"_qs, false },
        { u"https://acme.webex.com/acme/"_qs, false },
        // Google Meet.
        { u"https://meet.google.com/abc-defg-hij"_qs, true },
        { u"https://meet.google.com/abc--defg-hij/"_qs, true },
        { u"https://meet.google.com/abc-defg"_qs, false },
        { u"https://meet.google.com/abc/defg/hij"_qs, false },
        { u"https://meet.google.com/lookup/anything"_qs, true },
        { u"https://meet.google.com/Lookup/anything"_qs, false },
        { u"https://sub.meet.google.com/abc-defg-hij"_qs, false },
        // Whereby: one segment that is not a reserved page (case-sensitive).
        { u"https://whereby.com/team-room"_qs, true },
        { u"https://acme.whereby.com/standup"_qs, true },
        { u"https://whereby.com/pricing"_qs, false },
        { u"https://whereby.com/Pricing"_qs, true },
        { u"https://whereby.com/signup"_qs, false },
        { u"https://whereby.com/a/b"_qs, false },
        // Jitsi Meet and GoTo's short links: one segment without a dot.
        { u"https://meet.jit.si/WeeklySync"_qs, true },
        { u"https://meet.jit.si/weekly.sync"_qs, false },
        { u"https://gotomeet.me/janedoe"_qs, true },
        { u"https://gotomeet.me/"_qs, false },
        // GoTo meetings and RingCentral.
        { u"https://global.gotomeeting.com/join/123456789"_qs, true },
        { u"https://global.gotomeeting.com/123456789"_qs, false },
        { u"https://v.ringcentral.com/join/123456789"_qs, true },
        { u"https://v.ringcentral.com/join/"_qs, false },
        // Amazon Chime: one numeric segment, any script's digits.
        { u"https://chime.aws/1234567890"_qs, true },
        { u"https://chime.aws/\u0661\u0662\u0663"_qs, true },
        { u"https://chime.aws/\u56db\u4e94"_qs, true }, // CJK numerals: numeric type, letter category
        { u"https://chime.aws/\u2166\u00bd"_qs, true },
        { u"https://chime.aws/\u56db\u4e94\u516d\u4e03x"_qs, false },
        { u"https://chime.aws/\u4e00\u4f1a"_qs, false }, // the second is no numeral
        { u"https://chime.aws/12345a"_qs, false },
        { u"https://chime.aws/1/2"_qs, false },
        // The provider applications' schemes need a host to be safe.
        { u"zoommtg://zoom.us/join?confno=123"_qs, true },
        { u"msteams://teams.microsoft.com/l/meetup-join/x"_qs, true },
        { u"msteams:/l/meetup-join/x"_qs, false },
        { u"https://acme.example/meeting"_qs, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(recognized(c.url), c.recognized) << c.url.toStdString();
}

TEST(ConferenceLinksTest, CustomDomainsAndPatternsRecogniseWhatTheBuiltInRulesDoNot)
{
    // The Zoom row decides alone for Zoom hosts, but a user's own entries still apply.
    EXPECT_FALSE(recognized(u"https://zoom.us/"_qs));
    EXPECT_TRUE(recognized(u"https://zoom.us/"_qs, { u"zoom.us"_qs }));
    EXPECT_TRUE(recognized(u"https://zoom.us/"_qs, {}, { u"https://zoom.us/"_qs }));

    EXPECT_TRUE(recognized(u"https://video.acme.example/any/path"_qs, { u"  ACME.example "_qs }));
    EXPECT_TRUE(recognized(u"https://acme.example"_qs, { u"acme.example"_qs }));
    EXPECT_FALSE(recognized(u"https://notacme.example/x"_qs, { u"acme.example"_qs }));
    EXPECT_FALSE(recognized(u"https://acme.example/x"_qs, { u"not a domain"_qs, u"*.acme.example"_qs }));
    EXPECT_TRUE(recognized(u"https://meet.acme.example/r/42"_qs, {}, { u"https://*.acme.example/r/*"_qs }));
    EXPECT_FALSE(recognized(u"https://meet.acme.example/q/42"_qs, {}, { u"https://*.acme.example/r/*"_qs }));
}

TEST(ConferenceLinksTest, OnlyTheFirst64CustomEntriesCount)
{
    QStringList domains;
    QStringList patterns;
    for (int i = 0; i < 63; ++i) {
        domains.append(u"filler%1.example"_qs.arg(i));
        patterns.append(u"https://filler%1.example/*"_qs.arg(i));
    }
    const QString domainLink = u"https://acme.example/room"_qs;
    const QString patternLink = u"https://other.example/room"_qs;
    EXPECT_TRUE(recognized(domainLink, domains + QStringList { u"acme.example"_qs }));
    EXPECT_TRUE(recognized(patternLink, {}, patterns + QStringList { u"https://other.example/*"_qs }));
    // An invalid entry still takes its place among the 64.
    EXPECT_FALSE(recognized(domainLink, domains + QStringList { u"bad"_qs, u"acme.example"_qs }));
    EXPECT_FALSE(
        recognized(patternLink, {}, patterns + QStringList { u"bad"_qs, u"https://other.example/*"_qs }));
}

TEST(ConferenceLinksTest, DirectLinkComesFirstAndRepeatsAreDropped)
{
    const Url direct = url(u"https://zoom.us/j/111"_qs);
    const QStringList found { u"https://meet.google.com/abc-defg-hij"_qs, u"https://ZOOM.us:443/j/111"_qs,
        u"https://zoom.us/j/111"_qs, u"HTTPS://meet.google.com/abc-defg-hij"_qs,
        u"https://zoom.us/j/222"_qs };
    EXPECT_EQ(texts(discover(found, {}, {}, direct)),
        (std::vector<std::string> {
            "https://zoom.us/j/111", "https://meet.google.com/abc-defg-hij", "https://zoom.us/j/222" }));
    // Path case is significant.
    EXPECT_EQ(discover({ u"https://zoom.us/j/abc"_qs, u"https://zoom.us/j/ABC"_qs }).size(), 2);
    // A direct link that is no meeting link is left out like any other.
    EXPECT_EQ(texts(discover({ u"https://zoom.us/j/2"_qs }, {}, {}, url(u"https://acme.example/page"_qs))),
        (std::vector<std::string> { "https://zoom.us/j/2" }));
    EXPECT_EQ(texts(ConferenceLinks::allURLs(direct, u"text"_qs, {}, {}, ConferenceLinks::LinkFinder())),
        (std::vector<std::string> { "https://zoom.us/j/111" }));
    EXPECT_EQ(ConferenceLinks::firstURL(std::nullopt, u"text"_qs, {}, {}, finding(found)),
        url(u"https://meet.google.com/abc-defg-hij"_qs));
    EXPECT_EQ(
        ConferenceLinks::firstURL(std::nullopt, u"text"_qs, {}, {}, finding({ u"https://acme.example/"_qs })),
        std::nullopt);
}

TEST(ConferenceLinksTest, UnsafeLinksAreNeverReturned)
{
    const QStringList found {
        u"https://user@zoom.us/j/1"_qs,
        u"https://user:secret@zoom.us/j/2"_qs,
        u"https://:@zoom.us/j/3"_qs,
        u"javascript://zoom.us/j/4"_qs,
        u"file://zoom.us/j/5"_qs,
        u"ftp://zoom.us/j/6"_qs,
        u"zoommtg://user@zoom.us/join?confno=7"_qs,
        u"https://zoom.us/j/8?pwd="_qs + QString(8192, u'a'),
    };
    EXPECT_TRUE(discover(found, { u"zoom.us"_qs }, { u"https://zoom.us/*"_qs }).isEmpty());
}

TEST(ConferenceLinksTest, TheFinderSeesTheCutTextAndItsResultsAreCapped)
{
    QString seen;
    qsizetype seenLimit = 0;
    QList<Url> many;
    for (int i = 0; i < 300; ++i)
        many.append(url(u"https://zoom.us/j/%1"_qs.arg(i)));
    const ConferenceLinks::LinkFinder finder = [&](const QString& text, qsizetype limit) {
        seen = text;
        seenLimit = limit;
        return many; // a finder that ignores its limit
    };

    const QList<Url> all = ConferenceLinks::allURLs(std::nullopt, QString(131073, u'x'), {}, {}, finder);
    EXPECT_EQ(seen.size(), 131072);
    EXPECT_EQ(seenLimit, 256);
    ASSERT_EQ(all.size(), 256);
    EXPECT_EQ(all.last(), many[255]);

    // The cut counts characters as the user sees them: "e" with a combining accent is one.
    QString accented;
    for (int i = 0; i < 131073; ++i)
        accented += u"e\u0301"_qs;
    ConferenceLinks::allURLs(std::nullopt, accented, {}, {}, finder);
    EXPECT_EQ(seen.size(), 2 * 131072);
}
