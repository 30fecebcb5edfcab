/*
 * Converts single JSON values to typed optionals, parses and writes compact documents, and writes
 * values in their stored form. Each converter checks the JSON type first and gives none rather
 * than a default, which lets Reader fail a whole object on one bad member.
 */
#include "engine/Json.h"

#include <cmath>
#include <limits>

namespace vantorel::Json {

std::optional<QString> toString(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<bool> toBool(const QJsonValue& value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<double> toNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Non-finite values are refused, and toTime relies on that.
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> toInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Two different fallbacks tell "not a whole 64-bit number" apart from a real value.
    const qint64 a = value.toInteger(0);
    // For 2.5 the fallbacks come back as 0 and 1 and differ, so it is refused; for 7 both give 7.
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

std::optional<int> toInt(const QJsonValue& value)
{
    const auto wide = toInteger(value);
    // Narrowing comes after the 64-bit check: 3000000000 is whole but exceeds int and gives none.
    if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*wide);
}

std::optional<TimePoint> toTime(const QJsonValue& value)
{
    const auto seconds = toNumber(value);
    // Seconds must be finite and representable as a TimePoint; anything else gives none.
    if (!seconds || !TimePoints::isRepresentable(*seconds))
        return std::nullopt;
    return *seconds;
}

std::optional<Url> toUrl(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return Url::parse(value.toString());
}

std::optional<QJsonObject> toObject(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<QJsonArray> toArray(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    return value.toArray();
}

std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON whose top level is an array still gives none here, as an object does in
    // parseArray.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonArray> parseArray(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

// Compact output carries no indentation or line breaks.
QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
QByteArray compact(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

QJsonValue fromTime(TimePoint t) { return QJsonValue(t); }
QJsonValue fromUrl(const Url& url) { return QJsonValue(url.text()); }

QJsonArray fromUrls(const QList<Url>& urls)
{
    QJsonArray array;
    // Each URL is written as its text, the form toUrl parses back.
    for (const Url& url : urls)
        array.append(url.text());
    return array;
}

QJsonArray fromIntegers(const QList<qint64>& values)
{
    QJsonArray array;
    for (qint64 value : values)
        array.append(value);
    return array;
}

} // namespace vantorel::Json
