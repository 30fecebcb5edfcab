#pragma once

#include <QString>

// The sentences that say a web page or a new email message was not opened, each with the reason
// the desktop gave (a sentence such as "No application was found for it."), for every place that
// opens one. A meeting that did not open is said by JoinFailureDialog.
namespace vantorel::OpeningFailures {

// "Couldn’t open your browser. <reason> Try again after choosing a default browser."
QString page(const QString& reason);
// "Couldn’t open a new email message. <reason> Write to the address below from any email app."
QString mail(const QString& reason);

} // namespace vantorel::OpeningFailures
