#include "alert/AlertResources.h"

#include <QtGlobal>

// Resources in a static library are registered by hand, outside any namespace.
static void registerAlertResources()
{
    Q_INIT_RESOURCE(sounds);
    Q_INIT_RESOURCE(artwork);
}

namespace vantorel::AlertResources {

void load()
{
    static const bool loaded = (registerAlertResources(), true);
    (void)loaded;
}

} // namespace vantorel::AlertResources
