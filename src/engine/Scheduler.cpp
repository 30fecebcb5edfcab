#include "engine/Scheduler.h"

namespace vantorel::Scheduler {

std::optional<Url> safeMeetingURL(const std::optional<Url>& url)
{
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().value_or(QString()).toLower();
    if (scheme != u"https" && scheme != u"http" && scheme != u"zoommtg" && scheme != u"msteams")
        return std::nullopt;
    if (url->user() || url->password())
        return std::nullopt;
    const auto host = url->host();
    if (!host || host->isEmpty())
        return std::nullopt;
    return url;
}

} // namespace vantorel::Scheduler
