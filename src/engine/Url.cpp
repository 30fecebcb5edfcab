/*
 * Checks and splits URL text by RFC 3986's generic syntax. Url::parse first checks every unit
 * (allowed characters, paired surrogates, complete %XX escapes) and then calls split. split cuts
 * the text into scheme, authority (user, password, host, port), path, query and fragment in a
 * UrlComponents, refusing malformed brackets, ports and fragments. toString rebuilds text from
 * those parts, and the host and path accessors percent-decode them.
 */
#include "engine/Url.h"

namespace vantorel {

namespace {

bool isAsciiAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// Characters that may stand in a URL text as written: RFC 3986's unreserved, reserved and "%",
// plus any non-ASCII character that is not white space or a control (international text is
// kept as written, as browsers and calendars write it).
bool isUrlCharacter(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0x80)
        return !c.isSpace() && c.category() != QChar::Other_Control && c.category() != QChar::Other_Format;
    if (isAsciiAlpha(c) || isAsciiDigit(c))
        return true;
    // The array also holds the literal's terminating zero; the a && test keeps that zero from
    // matching U+0000.
    static constexpr char16_t allowed[] = u"-._~:/?#[]@!$&'()*+,;=%";
    for (char16_t a : allowed)
        if (a && u == a)
            return true;
    return false;
}

int hexValue(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    // Called only after isHexDigit has passed, so this last branch covers 'A' to 'F'.
    return c.unicode() - 'A' + 10;
}

} // namespace

QString UrlComponents::toString() const
{
    QString out;
    if (scheme)
        out += *scheme + u':';
    // Any authority part writes '//', so parts holding only port 8080 give '//:8080'.
    if (host || user || password || port) {
        out += u"//";
        if (user || password) {
            out += user.value_or(QString());
            if (password)
                out += u':' + *password;
            out += u'@';
        }
        out += host.value_or(QString());
        if (port)
            out += u':' + QString::number(*port);
    }
    out += path;
    if (query)
        out += u'?' + *query;
    if (fragment)
        out += u'#' + *fragment;
    return out;
}

std::optional<UrlComponents> Url::split(const QString& text)
{
    UrlComponents parts;
    qsizetype i = 0;
    const qsizetype n = text.size();

    // scheme: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (n > 0 && isAsciiAlpha(text[0])) {
        qsizetype j = 1;
        while (j < n && (isAsciiAlpha(text[j]) || isAsciiDigit(text[j]) || text[j] == u'+' || text[j] == u'-'
                   || text[j] == u'.'))
            ++j;
        // A scheme counts only when ':' follows its letters. 'mailto:a@b' has scheme 'mailto' and
        // path 'a@b', while 'a/b:c' stops at '/' and is all path.
        if (j < n && text[j] == u':') {
            parts.scheme = text.first(j);
            i = j + 1;
        }
    }

    if (text.mid(i, 2) == u"//") {
        i += 2;
        qsizetype end = i;
        while (end < n && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
            ++end;
        QStringView authority = QStringView(text).sliced(i, end - i);
        // The last '@' ends the user info, so an earlier '@' stays inside it. The first ':' splits
        // user from password, leaving later colons in the password.
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0) {
            const QStringView info = authority.first(at);
            const qsizetype colon = info.indexOf(u':');
            if (colon >= 0) {
                parts.user = info.first(colon).toString();
                parts.password = info.sliced(colon + 1).toString();
            } else {
                parts.user = info.toString();
            }
            authority = authority.sliced(at + 1);
        }
        QStringView hostPort = authority;
        QStringView portText;
        // A bracketed host keeps its brackets here. After ']' there may be nothing, or ':'
        // followed by a port.
        if (hostPort.startsWith(u'[')) {
            const qsizetype close = hostPort.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            const QStringView rest = hostPort.sliced(close + 1);
            if (!rest.isEmpty()) {
                if (!rest.startsWith(u':'))
                    return std::nullopt;
                portText = rest.sliced(1);
            }
            hostPort = hostPort.first(close + 1);
        } else {
            // 'example.com:8080' splits at its last colon; 'example.com:' leaves an empty port
            // text and sets no port.
            const qsizetype colon = hostPort.lastIndexOf(u':');
            if (colon >= 0) {
                portText = hostPort.sliced(colon + 1);
                hostPort = hostPort.first(colon);
            }
        }
        if (!hostPort.startsWith(u'[') && (hostPort.contains(u'[') || hostPort.contains(u']')))
            return std::nullopt;
        parts.host = hostPort.toString();
        if (!portText.isEmpty()) {
            // At most five digits keep the value within int, and anything above 65535 is then
            // refused.
            if (portText.size() > 5)
                return std::nullopt;
            int port = 0;
            for (QChar c : portText) {
                if (!isAsciiDigit(c))
                    return std::nullopt;
                port = port * 10 + (c.unicode() - '0');
            }
            if (port > 65535)
                return std::nullopt;
            parts.port = port;
        }
        i = end;
    }

    qsizetype pathEnd = i;
    while (pathEnd < n && text[pathEnd] != u'?' && text[pathEnd] != u'#')
        ++pathEnd;
    parts.path = text.sliced(i, pathEnd - i);
    i = pathEnd;
    if (i < n && text[i] == u'?') {
        // The query runs up to the first '#', which starts the fragment.
        qsizetype end = text.indexOf(u'#', i + 1);
        if (end < 0)
            end = n;
        parts.query = text.sliced(i + 1, end - i - 1);
        i = end;
    }
    if (i < n && text[i] == u'#') {
        const QString fragment = text.sliced(i + 1);
        if (fragment.contains(u'#'))
            return std::nullopt;
        parts.fragment = fragment;
    }
    return parts;
}

std::optional<Url> Url::parse(const QString& text)
{
    // Empty text and text longer than maximumLength are refused before any scanning.
    if (text.isEmpty() || text.size() > maximumLength)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSurrogate()) {
            // A surrogate pair is one non-ASCII character and is accepted whole; half a pair
            // fails.
            if (!(c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()))
                return std::nullopt;
            ++i;
            continue;
        }
        if (!isUrlCharacter(c))
            return std::nullopt;
        // '%' needs two hex digits after it, so a trailing '%4' or '%zz' fails.
        if (c == u'%' && !(i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])))
            return std::nullopt;
    }
    auto parts = split(text);
    if (!parts)
        return std::nullopt;
    return Url(text, std::move(*parts));
}

std::optional<QString> Url::host() const
{
    if (!m_parts->host)
        return std::nullopt;
    QString h = percentDecoded(*m_parts->host);
    // '[::1]' comes back as '::1'.
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.sliced(1, h.size() - 2);
    return h;
}

QString Url::path() const { return percentDecoded(m_parts->path); }

QString Url::percentDecoded(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    // Decode escapes into bytes, keep everything else as UTF-8, then read the bytes back.
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Text between escapes is re-encoded as UTF-8, and each escape is added as one raw byte.
        // So '%C3%A9' gives the two bytes of 'é' and reads back as 'é'. A '%' without two hex
        // digits stays as written.
        if (text[i] == u'%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2])) {
            bytes.append(QStringView(text).sliced(runStart, i - runStart).toUtf8());
            bytes.append(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
            runStart = i + 1;
        }
    }
    bytes.append(QStringView(text).sliced(runStart).toUtf8());
    return QString::fromUtf8(bytes);
}

} // namespace vantorel
