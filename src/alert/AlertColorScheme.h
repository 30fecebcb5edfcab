#pragma once

namespace vantorel {

// The light or dark look an alert is drawn in.
enum class AlertColorScheme { light, dark };

} // namespace vantorel
