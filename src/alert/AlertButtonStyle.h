#pragma once

#include "alert/AlertThemePalette.h"

#include <optional>

namespace vantorel {

// Chooses how an alert or application button looks. The glass buttons of the newest desktop
// material have no counterpart here, so the choice is the theme's own style while a theme is
// active and the contrast is standard, else the bordered styles (filled with the accent when
// prominent).
struct AlertButtonStyle {
    enum class Look { themed, borderedProminent, bordered };

    bool prominent = false;

    Look look(const std::optional<AlertThemePalette>& theme, bool increasedContrast) const;
};

} // namespace vantorel
