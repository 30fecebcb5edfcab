#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace vantorel {

// The parts of a URL as written (percent escapes kept). A part that is absent from the text is
// none; a part that is present but empty ("https://h?") is an empty text.
struct UrlComponents {
    std::optional<QString> scheme;
    std::optional<QString> user;
    std::optional<QString> password;
    std::optional<QString> host; // without the brackets of an IPv6 literal kept: "[::1]" stays as written
    std::optional<int> port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;

    // The URL text these parts make, in the order scheme, authority, path, query, fragment.
    QString toString() const;

    bool operator==(const UrlComponents&) const = default;
};

// A URL that keeps the exact text it was made from and compares by that text. QUrl lower-cases
// scheme and host and re-encodes escapes; links from calendars must keep their own form.
class Url {
public:
    // Longest URL text accepted anywhere: outside text never makes a larger value.
    static constexpr qsizetype maximumLength = 1 << 16;

    // None when the text is not a URL: empty, too long, holding white space, control characters
    // or characters a URL may not hold, a malformed percent escape, or an unparsable authority.
    static std::optional<Url> parse(const QString& text);

    const QString& text() const { return m_text; }
    const UrlComponents& components() const { return *m_parts; }

    std::optional<QString> scheme() const { return m_parts->scheme; }
    std::optional<QString> user() const { return m_parts->user; }
    std::optional<QString> password() const { return m_parts->password; }
    // The host with percent escapes decoded (none when the URL has no authority).
    std::optional<QString> host() const;
    std::optional<int> port() const { return m_parts->port; }
    QString path() const; // decoded
    const QString& percentEncodedPath() const { return m_parts->path; }
    std::optional<QString> query() const { return m_parts->query; }
    std::optional<QString> fragment() const { return m_parts->fragment; }

    bool operator==(const Url& other) const { return m_text == other.m_text; }

    static QString percentDecoded(const QString& text);
    static std::optional<UrlComponents> split(const QString& text);

private:
    explicit Url(QString text, UrlComponents parts)
        : m_text(std::move(text))
        , m_parts(std::make_shared<const UrlComponents>(std::move(parts)))
    {
    }
    QString m_text;
    // Shared between copies, never changed: a URL is copied with every occurrence that holds it.
    std::shared_ptr<const UrlComponents> m_parts;
};

} // namespace vantorel
