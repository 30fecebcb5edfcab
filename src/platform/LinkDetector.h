#pragma once

#include "engine/Url.h"

#include <QList>
#include <QString>

// Finds the web addresses written in free text (calendar notes and locations), for the
// engine's meeting-link discovery (`ConferenceLinks::LinkFinder`).
//
// An address with a scheme ("https://", "zoommtg://", any "name://") is taken as written, also
// right after other text ("url=https://…"); a host name of two or more labels ending in an
// alphabetic top-level label, with an optional port and path, is completed with "https://". A link
// stops before white space, quotes, angle brackets, a closing bracket it did not open, trailing
// punctuation and trailing marks of emphasis. The text is read once, left to
// right, without backtracking, so the work is linear in its length whatever it holds.
namespace vantorel::LinkDetector {

// The addresses in text order, at most `limit` of them.
QList<Url> links(const QString& text, qsizetype limit);

} // namespace vantorel::LinkDetector
