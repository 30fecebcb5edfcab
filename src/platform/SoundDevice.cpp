/*
 * Supplies one QtSoundDevice, made on first use, as the standard device.
 */
#include "platform/SoundDevice.h"

#include "platform/linux/QtSoundDevice.h"

namespace vantorel {

SoundDevice& SoundDevice::standard()
{
    static QtSoundDevice device;
    return device;
}

} // namespace vantorel
