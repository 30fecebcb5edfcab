#include "platform/DisplayPrefs.h"

#include "platform/linux/PortalDisplayPrefs.h"

namespace vantorel {

DisplayPrefs& DisplayPrefs::standard()
{
    static PortalDisplayPrefs* prefs = new PortalDisplayPrefs(); // lives as long as the process
    return *prefs;
}

void DisplayPrefs::setReduceMotion(bool on)
{
    if (std::exchange(m_reduceMotion, on) != on) emit reduceMotionChanged(on);
}

void DisplayPrefs::setReduceTransparency(bool on)
{
    if (std::exchange(m_reduceTransparency, on) != on) emit reduceTransparencyChanged(on);
}

void DisplayPrefs::setIncreasedContrast(bool on)
{
    if (std::exchange(m_increasedContrast, on) != on) emit increasedContrastChanged(on);
}

void DisplayPrefs::setLowPower(bool on)
{
    if (std::exchange(m_lowPower, on) != on) emit lowPowerChanged(on);
}

void DisplayPrefs::setDarkAppearance(bool on)
{
    if (std::exchange(m_darkAppearance, on) != on) emit darkAppearanceChanged(on);
}

} // namespace vantorel
