#include "alert/MeetingLinkLabel.h"

namespace vantorel::MeetingLinkLabel {

QString title(const Url& url, qint64 index)
{
    const std::optional<QString> host = url.host();
    const QString name = host && !host->isEmpty() ? *host : QStringLiteral("Meeting");
    // The largest index still numbers correctly.
    const QString number = index >= 0 ? QString::number(quint64(index) + 1) : QString::number(index + 1);
    return number + QStringLiteral(". ") + name;
}

} // namespace vantorel::MeetingLinkLabel
