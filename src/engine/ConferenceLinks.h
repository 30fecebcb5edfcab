#pragma once

#include "engine/Url.h"

#include <QList>

namespace vantorel::ConferenceLinks {

// Longest link text, in UTF-8 bytes, that is ever offered.
inline constexpr qsizetype maximumURLBytes = 8192;

// The safe links of the list, in first-seen order, each kept once: links that differ only in
// the case of scheme and host or in a default port count as the same.
QList<Url> uniqueSafeURLs(const QList<Url>& urls);

} // namespace vantorel::ConferenceLinks
