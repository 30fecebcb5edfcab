/*
 * Checks theme colours and theme files. ThemeRGB parses strict "#RRGGBB" text and computes
 * luminance and contrast. AlertThemeDefinition validates a theme in a fixed order of checks,
 * encodes it as an indented file, and decodes bytes under a 4096-byte limit, reporting the first
 * ValidationError it meets. The helpers build themes field by field and produce compact file text
 * with room for extra members.
 */
#include "engine/AlertThemeDefinition.h"
#include "engine/ThemeRGB.h"

#include "support/TestPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vantorel;
using Error = AlertThemeDefinition::ValidationError;

namespace {

AlertThemeDefinition theme(QString name = "Mine", QString background = "#000000", QString text = "#FFFFFF",
    QString accent = "#FFC400", qint64 version = 1)
{
    // The aggregate order is version, name, background, text, accent.
    return { version, name, background, text, accent };
}

std::optional<Error> errorOf(const std::expected<AlertThemeDefinition, Error>& result)
{
    // Maps a success to nullopt, so expected and actual errors compare as optionals.
    return result ? std::nullopt : std::optional(result.error());
}

QByteArray file(const QString& name, const char* extra = "")
{
    // %2 lands just before the closing brace, so extra text must start with a comma to add a
    // member.
    return QStringLiteral(R"({"version":1,"name":"%1","background":"#101820","text":"#F5F7FA","accent":"#FFC400"%2})")
        .arg(name, QString::fromUtf8(extra))
        .toUtf8();
}

} // namespace

TEST(ThemeRGB, ParsesOnlyHashAndSixDigits)
{
    // Hex digits are case-insensitive, and each channel is its byte over 255, so 0x80 gives
    // 128/255.
    EXPECT_EQ(ThemeRGB::fromHex("#0e5fb0"), ThemeRGB::fromHex("#0E5FB0"));
    const auto c = ThemeRGB::fromHex("#FF8000").value();
    EXPECT_DOUBLE_EQ(c.red, 1.0);
    EXPECT_DOUBLE_EQ(c.green, 128 / 255.0);
    EXPECT_DOUBLE_EQ(c.blue, 0.0);
    // Rejected forms: too short, no hash, too long, a non-hex digit, the three-digit form, empty
    // text, and a trailing combining mark.
    for (const char* bad : { "#0E5FB", "0E5FB0F", "#0E5FB0FF", "#0G5FB0", "#FFF", "", "#0E5FB\u0301" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ThemeRGB::fromHex(QString::fromUtf8(bad)));
    }
}

TEST(ThemeRGB, LuminanceAndContrast)
{
    // A channel of 10/255 ≈ 0.039 lies in the linear part of the sRGB curve, so it is divided by
    // 12.92. With all three channels equal, the weighted luminance equals that value.
    EXPECT_NEAR(ThemeRGB::fromHex("#0A0A0A")->luminance(), (10 / 255.0) / 12.92, 1e-12);
    const auto black = *ThemeRGB::fromHex("#000000");
    const auto white = *ThemeRGB::fromHex("#FFFFFF");
    // (1 + 0.05) / (0 + 0.05) = 21, the same in either order.
    EXPECT_DOUBLE_EQ(black.contrast(white), 21.0);
    EXPECT_DOUBLE_EQ(white.contrast(black), 21.0);
    EXPECT_DOUBLE_EQ(white.contrast(white), 1.0);
}

TEST(AlertThemeDefinition, PresetsAreValidAndRoundTrip)
{
    const auto& presets = AlertThemeDefinition::presets();
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[0].name, "Midnight");
    EXPECT_EQ(presets[1].name, "Daylight");
    EXPECT_EQ(presets[2].name, "Forest");
    for (const auto& preset : presets) {
        const auto bytes = preset.encoded();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(AlertThemeDefinition::decode(*bytes), preset);
    }
    const QByteArray midnight = *presets[0].encoded();
    const qsizetype a = midnight.indexOf("\"accent\""), b = midnight.indexOf("\"background\""),
                    n = midnight.indexOf("\"name\""), t = midnight.indexOf("\"text\""),
                    v = midnight.indexOf("\"version\"");
    // Keys are written in alphabetical order.
    EXPECT_TRUE(a < b && b < n && n < t && t < v);
    EXPECT_EQ(midnight.count('\n'), 7); // the braces and one member a line
}

TEST(AlertThemeDefinition, ValidationOrderAndRules)
{
    const struct {
        const char* what;
        AlertThemeDefinition theme;
        std::optional<Error> expected;
    } cases[] = {
        { "valid", theme(), std::nullopt },
        { "version first", theme("", "red", "red", "red", 2), Error::version },
        { "blank name", theme("   "), Error::name },
        { "61 characters", theme(QString(61, u'x')), Error::name },
        { "60 characters", theme(QString(60, u'x')), std::nullopt },
        { "spaces kept", theme(" " + QString(58, u'x') + " "), std::nullopt },
        { "tab", theme("a\tb"), Error::name },
        { "line break", theme("a\nb"), Error::name },
        { "bad colour", theme("x", "#00000"), Error::color },
        { "text contrast", theme("x", "#777777", "#777777"), Error::textContrast },
        { "accent contrast", theme("x", "#000000", "#FFFFFF", "#000000"), Error::accentContrast },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.theme.validated()), c.expected);
        EXPECT_EQ(c.theme.encoded().has_value(), !c.expected);
    }
    EXPECT_EQ(theme(" " + QString(58, u'x') + " ").validated()->name, " " + QString(58, u'x') + " ");
}

TEST(AlertThemeDefinition, ExactContrastThresholdsPass)
{
    // #767676 on white is the classic 4.54:1 grey; search for a pair at exactly 3.0 is not
    // possible with bytes, so check both sides of the threshold instead.
    EXPECT_TRUE(theme("x", "#FFFFFF", "#767676", "#767676").validated());
    // This grey is one step lighter per channel than the passing one, and the text contrast check
    // now fails.
    EXPECT_EQ(errorOf(theme("x", "#FFFFFF", "#777777", "#777777").validated()), Error::textContrast);
}

TEST(AlertThemeDefinition, DecodeReportsTheFirstFailure)
{
    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<Error> expected;
    } cases[] = {
        { "valid", file("Mine"), std::nullopt },
        { "empty array", "[]", Error::schema },
        { "bare number", "3", Error::schema },
        { "nothing", "", Error::schema },
        { "truncated", file("Mine").chopped(3), Error::schema },
        { "extra member", file("Mine", R"(,"author":"me")"), Error::schema },
        { "missing accent", R"({"version":1,"name":"n","background":"#101820","text":"#F5F7FA"})", Error::schema },
        { "version as text",
            R"({"version":"1","name":"n","background":"#101820","text":"#F5F7FA","accent":"#FFC400"})",
            Error::schema },
        { "version 2 before colour",
            R"({"version":2,"name":"n","background":"red","text":"#F5F7FA","accent":"#FFC400"})", Error::version },
        { "name as number",
            R"({"version":1,"name":5,"background":"#101820","text":"#F5F7FA","accent":"#FFC400"})", Error::schema },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(AlertThemeDefinition::decode(c.bytes)), c.expected);
    }
}

TEST(AlertThemeDefinition, SizeLimitIsCheckedBeforeParsing)
{
    QByteArray exact = file("Mine");
    exact.append(QByteArray(AlertThemeDefinition::maximumBytes - exact.size(), ' '));
    // maximumBytes is 4096. Padding with spaces reaches it exactly and still decodes, while one
    // byte more fails.
    ASSERT_EQ(exact.size(), 4096);
    EXPECT_TRUE(AlertThemeDefinition::decode(exact));
    EXPECT_EQ(errorOf(AlertThemeDefinition::decode(exact + " ")), Error::size);
    // 5000 unbalanced braces report size rather than schema, so the size check comes before
    // parsing.
    EXPECT_EQ(errorOf(AlertThemeDefinition::decode(QByteArray(5000, '{'))), Error::size);
}

TEST(AlertThemeDefinition, ANameTooLargeToEncodeIsRefused)
{
    // 60 characters, each a letter with 40 combining marks: within the character limit, but its
    // file would exceed 4096 bytes and could never be read back.
    const QString heavy = (QString("a") + QString(40, QChar(0x0301))).repeated(60);
    const auto result = theme(heavy).encoded();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), Error::name);
}

TEST(AlertThemeDefinition, TheSizeIsCheckedOnlyWhereAFileIsWritten)
{
    // A compact file within 4096 bytes whose name is combining marks: readable as it stands,
    // though written out indented it would no longer fit.
    const QString marks = u"a"_qs + QString(1995, QChar(0x0301));
    const QByteArray compact = file(marks);
    ASSERT_LE(compact.size(), AlertThemeDefinition::maximumBytes);
    ASSERT_GT(QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented).size(),
        AlertThemeDefinition::maximumBytes);
    const auto read = AlertThemeDefinition::decode(compact);
    ASSERT_TRUE(read) << int(read.error());
    EXPECT_EQ(read->name, marks);
    // validated() accepts the name; only encoded(), which writes the indented form, refuses it,
    // and it reports Error::name.
    EXPECT_TRUE(read->validated());
    const auto written = read->encoded();
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), Error::name);
}

TEST(AlertThemeDefinition, Messages)
{
    EXPECT_EQ(AlertThemeDefinition::message(Error::version),
        QString::fromUtf8("This theme version isn\u2019t supported. Use version 1."));
    // errorFromMessage inverts message(), and unknown text yields nullopt.
    EXPECT_EQ(AlertThemeDefinition::errorFromMessage(AlertThemeDefinition::message(Error::accentContrast)),
        Error::accentContrast);
    EXPECT_EQ(AlertThemeDefinition::errorFromMessage(u"nope"), std::nullopt);
}
