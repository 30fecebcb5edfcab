#include "platform/SoundDevice.h"

#include "platform/linux/QtSoundDevice.h"

namespace vantorel {

namespace {
SoundDevice* g_device = nullptr;
}

SoundDevice& SoundDevice::standard()
{
    if (g_device) return *g_device;
    static QtSoundDevice device;
    return device;
}

void SoundDevice::setStandard(SoundDevice* device)
{
    g_device = device;
}

} // namespace vantorel
