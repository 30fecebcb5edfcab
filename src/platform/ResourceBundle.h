#pragma once

#include <QString>
#include <optional>

namespace vantorel {

// The resources shipped inside the application (sound cues, artwork).
class ResourceBundle {
public:
    virtual ~ResourceBundle() = default;

    // The application's own, which no one replaces.
    static const ResourceBundle& main();

    // Where the resource `name` with `extension` is ("sounds/VNL_Soft_Arrival", "wav"), or none.
    virtual std::optional<QString> path(const QString& name, const QString& extension) const = 0;
};

// The application's compiled-in Qt resources.
class QtResourceBundle final : public ResourceBundle {
public:
    std::optional<QString> path(const QString& name, const QString& extension) const override;
};

} // namespace vantorel
