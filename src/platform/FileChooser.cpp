#include "platform/FileChooser.h"

#include "platform/linux/DesktopFileChooser.h"

namespace vantorel {

FileChooser& FileChooser::standard()
{
    // Kept until the process ends: a bus connection must not be closed after the application.
    static auto* desktop = new DesktopFileChooser;
    return *desktop;
}

} // namespace vantorel
