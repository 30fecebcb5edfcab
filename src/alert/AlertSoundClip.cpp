#include "alert/AlertSoundClip.h"

#include "alert/AlertResources.h"
#include "platform/ResourceBundle.h"

namespace vantorel {

std::optional<QString> AlertSoundClip::url() const
{
    return url(AlertSoundLength::brief);
}

std::optional<QString> AlertSoundClip::url(AlertSoundLength length) const
{
    AlertResources::load();
    return ResourceBundle::main().path(QStringLiteral("sounds/") + id + suffix(length), fileExtension);
}

} // namespace vantorel
