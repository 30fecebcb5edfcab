#pragma once

#include "engine/TimePoint.h"
#include "engine/Url.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace vantorel::Json {

// Converters from one JSON value; none when the value has another type. They never fall back to
// a default: a stored document is either read whole or not at all.
std::optional<QString> toString(const QJsonValue& value);
std::optional<bool> toBool(const QJsonValue& value);
std::optional<double> toNumber(const QJsonValue& value);   // any finite number
std::optional<qint64> toInteger(const QJsonValue& value);  // a number that is a whole 64-bit value
std::optional<int> toInt(const QJsonValue& value);         // a whole number that fits 32 bits
std::optional<TimePoint> toTime(const QJsonValue& value);  // a number of seconds since 2001, representable
std::optional<Url> toUrl(const QJsonValue& value);         // a string holding a URL
std::optional<QJsonObject> toObject(const QJsonValue& value);
std::optional<QJsonArray> toArray(const QJsonValue& value);

// A converter for arrays whose every element converts; one bad element fails the array.
template <class Convert>
auto listOf(Convert convert)
{
    using Element = typename decltype(convert(QJsonValue()))::value_type;
    return [convert](const QJsonValue& value) -> std::optional<QList<Element>> {
        if (!value.isArray())
            return std::nullopt;
        const QJsonArray array = value.toArray();
        QList<Element> out;
        out.reserve(array.size());
        for (const QJsonValue& element : array) {
            auto converted = convert(element);
            if (!converted)
                return std::nullopt;
            out.append(std::move(*converted));
        }
        return out;
    };
}

// Parses bytes whose top level must be an object.
std::optional<QJsonObject> parseObject(const QByteArray& bytes);
// Parses bytes whose top level must be an array.
std::optional<QJsonArray> parseArray(const QByteArray& bytes);

QByteArray compact(const QJsonObject& object);
QByteArray compact(const QJsonArray& array);

// Reads the members of one object strictly: a missing or null required member, or a member of
// the wrong type, marks the reader failed; a missing or null optional member is absent;
// members nobody asks for are ignored.
class Reader {
public:
    explicit Reader(QJsonObject object) : m_object(std::move(object)) { }

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    const QJsonObject& object() const { return m_object; }

    template <class Convert>
    auto required(QStringView key, Convert convert)
    {
        using T = typename decltype(convert(QJsonValue()))::value_type;
        auto converted = convert(m_object.value(key));
        if (!converted) {
            m_ok = false;
            return T {};
        }
        return std::move(*converted);
    }

    template <class Convert>
    auto optional(QStringView key, Convert convert) -> decltype(convert(QJsonValue()))
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        auto converted = convert(value);
        if (!converted)
            m_ok = false;
        return converted;
    }

private:
    QJsonObject m_object;
    bool m_ok = true;
};

// Writing: values in the stored form, absent optionals left out.
QJsonValue fromTime(TimePoint t);
QJsonValue fromUrl(const Url& url);
QJsonArray fromUrls(const QList<Url>& urls);
QJsonArray fromIntegers(const QList<qint64>& values);

template <class T, class Convert>
void putOptional(QJsonObject& object, const QString& key, const std::optional<T>& value, Convert convert)
{
    if (value)
        object.insert(key, convert(*value));
}

template <class T>
void putOptional(QJsonObject& object, const QString& key, const std::optional<T>& value)
{
    if (value)
        object.insert(key, QJsonValue(*value));
}

} // namespace vantorel::Json
