/*
 * Finds a cue's file: it makes sure the compiled-in resources are registered, then asks the bundle
 * for "sounds/" plus the id plus the length suffix, with the wav extension, so brief uses the bare
 * id.
 */
#include "alert/AlertSoundClip.h"

#include "alert/AlertResources.h"
#include "platform/ResourceBundle.h"

namespace vantorel {

std::optional<QString> AlertSoundClip::url(const ResourceBundle& resources) const
{
    return url(resources, AlertSoundLength::brief);
}

std::optional<QString> AlertSoundClip::url(const ResourceBundle& resources, AlertSoundLength length) const
{
    AlertResources::load();
    return resources.path(QStringLiteral("sounds/") + id + suffix(length), fileExtension);
}

} // namespace vantorel
