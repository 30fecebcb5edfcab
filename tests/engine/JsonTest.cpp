/*
 * Tests a JSON reading layer. Bytes are parsed into a top-level object or array, and single values
 * are converted to typed results that are empty when the type does not match. A Reader pulls
 * required or optional members from an object and keeps any failure, so one ok() check after all
 * reads covers them. A list converter fails as a whole on one bad element.
 */
#include "engine/Json.h"

#include "support/TestPrinters.h"

#include <gtest/gtest.h>

using namespace vantorel;

namespace {
// Unwraps the parse result without checking it, so every literal passed here must be a well-formed
// JSON object.
QJsonObject object(const char* json) { return Json::parseObject(QByteArray(json)).value(); }
} // namespace

TEST(Json, RequiredAndOptionalMembers)
{
    Json::Reader r(object(R"({"a":"x","n":null,"i":3})"));
    EXPECT_EQ(r.required(u"a", Json::toString), "x");
    EXPECT_EQ(r.optional(u"n", Json::toString), std::nullopt);       // null reads as absent
    EXPECT_EQ(r.optional(u"missing", Json::toString), std::nullopt); // so does a missing key
    EXPECT_EQ(r.required(u"i", Json::toInteger), 3);
    EXPECT_TRUE(r.ok());
}

TEST(Json, AnyWrongTypeFailsTheReader)
{
    struct Case {
        const char* json;
        bool optional;
    };
    // A number where a string is wanted fails even for an optional member. A missing or null
    // member fails only when it is required, because null counts as absent.
    for (const Case& c : { Case { R"({"v":1})", false }, Case { R"({"v":1})", true }, Case { R"({})", false },
             Case { R"({"v":null})", false } }) {
        SCOPED_TRACE(c.json);
        Json::Reader r(object(c.json));
        if (c.optional)
            r.optional(u"v", Json::toString);
        else
            r.required(u"v", Json::toString);
        EXPECT_FALSE(r.ok());
    }
}

TEST(Json, Numbers)
{
    EXPECT_EQ(Json::toInteger(QJsonValue(1.0)), 1);
    EXPECT_EQ(Json::toInteger(QJsonValue(1.5)), std::nullopt);
    // A whole number beyond the 64-bit range has no integer value.
    EXPECT_EQ(Json::toInteger(QJsonValue(1e30)), std::nullopt);
    EXPECT_EQ(Json::toInteger(QJsonValue("1")), std::nullopt);
    // 2^40 fits in a 64-bit integer but not in an int, so toInt is narrower than toInteger.
    EXPECT_EQ(Json::toInt(QJsonValue(qint64(1) << 40)), std::nullopt);
    EXPECT_EQ(Json::toNumber(QJsonValue(true)), std::nullopt);
    EXPECT_EQ(Json::toTime(QJsonValue(12.5)), 12.5);
    EXPECT_EQ(Json::toTime(QJsonValue(1e300)), std::nullopt); // beyond any 64-bit count of seconds
}

TEST(Json, ListsFailOnOneBadElement)
{
    const auto urls = Json::listOf(Json::toUrl);
    EXPECT_EQ(urls(QJsonArray { "https://a.example", "https://b.example" })->size(), 2);
    // A wrong element type, an element that is not a URL, and a bare string in place of an array
    // all give an empty result, not a shorter list.
    EXPECT_FALSE(urls(QJsonArray { "https://a.example", 3 }));
    EXPECT_FALSE(urls(QJsonArray { "https://a.example", "not a url" }));
    EXPECT_FALSE(urls(QJsonValue("https://a.example")));
}

TEST(Json, TopLevelShape)
{
    EXPECT_TRUE(Json::parseObject("{}"));
    EXPECT_FALSE(Json::parseObject("[]"));
    EXPECT_FALSE(Json::parseObject("{\"a\":"));
    EXPECT_TRUE(Json::parseArray("[]"));
    EXPECT_FALSE(Json::parseArray("3"));
}
