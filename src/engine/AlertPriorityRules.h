#pragma once

#include "engine/AlertPriority.h"

#include <QString>

namespace vantorel::AlertPriorityRules {

// The keyword rules: a fixed English heuristic over the first 512 characters of a title,
// folded without case and accents. Needs no model, network or settings.
AlertPriority infer(const QString& title, bool isMeeting, bool isBreak);

} // namespace vantorel::AlertPriorityRules
