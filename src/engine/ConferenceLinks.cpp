#include "engine/ConferenceLinks.h"

#include "engine/Scheduler.h"

#include <QSet>

namespace vantorel::ConferenceLinks {

namespace {

QString deduplicationKey(const Url& url)
{
    UrlComponents parts = url.components();
    if (parts.scheme)
        parts.scheme = parts.scheme->toLower();
    if (parts.host)
        parts.host = parts.host->toLower();
    if (parts.port && ((*parts.port == 443 && parts.scheme == u"https") || (*parts.port == 80 && parts.scheme == u"http")))
        parts.port.reset();
    const QString key = parts.toString();
    return key.isEmpty() ? url.text() : key;
}

} // namespace

QList<Url> uniqueSafeURLs(const QList<Url>& urls)
{
    QList<Url> out;
    QSet<QString> seen;
    for (const Url& url : urls) {
        // Counting UTF-8 bytes without converting: every UTF-16 unit is 1 to 3 bytes.
        if (url.text().size() * 3 > maximumURLBytes && url.text().toUtf8().size() > maximumURLBytes)
            continue;
        if (!Scheduler::safeMeetingURL(url))
            continue;
        const QString key = deduplicationKey(url);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(url);
    }
    return out;
}

} // namespace vantorel::ConferenceLinks
