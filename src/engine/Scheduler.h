#pragma once

#include "engine/Url.h"

#include <optional>

namespace vantorel::Scheduler {

// The URL unchanged when it may be offered as a meeting link: scheme https, http, zoommtg or
// msteams (any case), no user or password, a non-empty host. None otherwise.
std::optional<Url> safeMeetingURL(const std::optional<Url>& url);

} // namespace vantorel::Scheduler
