#include "alert/AlertThemeEnvironment.h"

#include <QWidget>

namespace vantorel::AlertThemeEnvironment {

namespace {

constexpr const char* property = "vantorelAlertTheme";

// Restyles everything below `widget`: sizes of themed buttons differ from bordered ones.
void refresh(QWidget* widget)
{
    const auto children = widget->findChildren<QWidget*>();
    for (QWidget* w : children) {
        w->updateGeometry();
        w->update();
    }
    widget->update();
}

} // namespace

void set(QWidget* widget, std::optional<AlertThemePalette> theme)
{
    // A cleared theme is stored as an empty palette-less marker.
    widget->setProperty(property, theme ? QVariant::fromValue(*theme) : QVariant(false));
    refresh(widget);
}

void unset(QWidget* widget)
{
    widget->setProperty(property, QVariant());
    refresh(widget);
}

std::optional<AlertThemePalette> theme(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(property);
        if (!value.isValid()) continue;
        if (value.canConvert<AlertThemePalette>() && value.userType() == qMetaTypeId<AlertThemePalette>())
            return value.value<AlertThemePalette>();
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vantorel::AlertThemeEnvironment
