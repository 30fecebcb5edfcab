/*
 * Labels meeting links by host, numbered from one when several are listed.
 */
#include "alert/MeetingLinkLabel.h"

namespace vantorel::MeetingLinkLabel {

QString title(const Url& url, qint64 index)
{
    // The largest index still numbers correctly.
    const QString number = index >= 0 ? QString::number(quint64(index) + 1) : QString::number(index + 1);
    return number + QStringLiteral(". ") + name(url);
}

QString name(const Url& url)
{
    const std::optional<QString> host = url.host();
    // An empty host counts as missing, the same as none.
    return host && !host->isEmpty() ? *host : QStringLiteral("Meeting");
}

} // namespace vantorel::MeetingLinkLabel
