/*
 * Tests of Url::parse, which keeps the text exactly as written and splits it into scheme, user,
 * password, host, port, path, query and fragment. One case checks that nothing is normalized. A
 * table covers forms with and without an authority or scheme. A list gives texts that must be
 * refused, and a last case shows that international characters survive.
 */
#include "engine/Url.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(Url, KeepsItsTextAsWritten)
{
    // Case and escapes are kept: scheme and host stay mixed case, the query keeps %20, and only
    // path() decodes %2F to "/" while percentEncodedPath() leaves it encoded.
    const auto url = Url::parse("HTTPS://Example.COM:443/Path%2Fx?q=A%20b#Frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->text(), "HTTPS://Example.COM:443/Path%2Fx?q=A%20b#Frag");
    EXPECT_EQ(url->scheme(), "HTTPS");
    EXPECT_EQ(url->host(), "Example.COM");
    EXPECT_EQ(url->port(), 443);
    EXPECT_EQ(url->percentEncodedPath(), "/Path%2Fx");
    EXPECT_EQ(url->path(), "/Path/x");
    EXPECT_EQ(url->query(), "q=A%20b");
    EXPECT_EQ(url->fragment(), "Frag");
    // Rebuilding from components() gives back the same text, so splitting loses nothing.
    EXPECT_EQ(url->components().toString(), url->text());
}

TEST(Url, Components)
{
    struct Case {
        const char* text;
        std::optional<QString> scheme, user, password, host;
        std::optional<int> port;
        QString path;
    };
    const Case cases[] = {
        { "https://u:p@h.example/x", "https", "u", "p", "h.example", {}, "/x" },
        { "https://u@h.example", "https", "u", {}, "h.example", {}, "" },
        { "https:///path", "https", {}, {}, "", {}, "/path" },
        { "zoommtg://zoom.example/join?confno=1", "zoommtg", {}, {}, "zoom.example", {}, "/join" },
        { "msteams:/l/meetup-join/x", "msteams", {}, {}, {}, {}, "/l/meetup-join/x" },
        { "mailto:a@b.example", "mailto", {}, {}, {}, {}, "a@b.example" },
        { "https://[::1]:8080/", "https", {}, {}, "::1", 8080, "/" },
        { "example.com/path", {}, {}, {}, {}, {}, "example.com/path" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->percentEncodedPath(), c.path);
    }
}

TEST(Url, RefusesTextThatIsNoUrl)
{
    // Refused are empty text, a space in the host, bad or cut-short escapes, a port of 99999 or
    // with letters, an unclosed bracket, a newline and a second '#'.
    for (const char* text : { "", "https://a b.example", "https://h.example/%zz", "https://h.example/%4",
             "https://h.example:99999/", "https://h.example:12ab/", "https://[::1/", "https://h.example/\n",
             "https://h.example/#a#b" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Url::parse(QString::fromUtf8(text)));
    }
    // One character over Url::maximumLength is refused even though every character is a plain
    // letter.
    EXPECT_FALSE(Url::parse(QString(Url::maximumLength + 1, u'a')));
}

TEST(Url, InternationalTextIsKept)
{
    const auto url = Url::parse(QString::fromUtf8("https://b\u00fccher.example/\u00e9"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), QString::fromUtf8("b\u00fccher.example"));
    // Escapes are read as UTF-8 bytes, so the two escapes %C3%A9 give one character.
    EXPECT_EQ(Url::percentDecoded("%C3%A9%20x"), QString::fromUtf8("\u00e9 x"));
}
