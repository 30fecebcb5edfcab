#include "app/OpeningFailures.h"

namespace vantorel::OpeningFailures {

namespace {

// The reason stands between the failure and the advice, as a sentence of its own.
QString joined(const QString& failure, const QString& reason, const QString& advice = QString())
{
    QString text = failure;
    for (const QString& part : { reason.trimmed(), advice })
        if (!part.isEmpty()) text += u' ' + part;
    return text;
}

} // namespace

QString page(const QString& reason)
{
    return joined(QStringLiteral("Couldn’t open your browser."), reason,
        QStringLiteral("Try again after choosing a default browser."));
}

QString mail(const QString& reason)
{
    return joined(QStringLiteral("Couldn’t open a new email message."), reason,
        QStringLiteral("Write to the address below from any email app."));
}

} // namespace vantorel::OpeningFailures
