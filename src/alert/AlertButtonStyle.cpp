/*
 * Chooses a button's look: themed when a theme exists and increased contrast is off, otherwise
 * bordered, either prominent or plain.
 */
#include "alert/AlertButtonStyle.h"

namespace vantorel {

AlertButtonStyle::Look AlertButtonStyle::look(
    const std::optional<AlertThemePalette>& theme, bool increasedContrast) const
{
    if (theme && !increasedContrast) return Look::themed;
    return prominent ? Look::borderedProminent : Look::bordered;
}

} // namespace vantorel
