#pragma once

#include "alert/AlertThemePalette.h"

#include <optional>

class QWidget;

// The custom theme handed down an alert's widget tree. A widget's theme is the one set on it or
// on its nearest ancestor that has one set; a cleared one (none, set explicitly) hides the themes
// above it, as the alert's popovers do.
namespace vantorel::AlertThemeEnvironment {

void set(QWidget* widget, std::optional<AlertThemePalette> theme);
// Forgets what was set on `widget`, so that it follows its ancestors again.
void unset(QWidget* widget);
std::optional<AlertThemePalette> theme(const QWidget* widget);

} // namespace vantorel::AlertThemeEnvironment
