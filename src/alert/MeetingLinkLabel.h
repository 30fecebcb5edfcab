#pragma once

#include "engine/Url.h"

#include <QString>

namespace vantorel::MeetingLinkLabel {

// "2. meet.example.com" for the link at zero-based position 1; "Meeting" stands in for a
// missing host.
QString title(const Url& url, qint64 index);
// The link's host alone, for a link that has no others beside it to be told from.
QString name(const Url& url);

} // namespace vantorel::MeetingLinkLabel
