/*
 * Holds the desktop settings as plain flags, with one never-destroyed PortalDisplayPrefs as the
 * shared instance.
 */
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
    // std::exchange returns the old value, so the signal fires only when that value differs from
    // the new one.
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
    // darkAppearance is the stated preference or, failing that, the given palette's darkness. Each
    // of these three setters therefore compares the derived value before and after. Setting the
    // given palette dark while the desktop states light emits nothing.
    const bool was = darkAppearance();
    m_statedDark = on;
    if (darkAppearance() != was) emit darkAppearanceChanged(darkAppearance());
}

void DisplayPrefs::setDarkAppearanceUnstated()
{
    const bool was = darkAppearance();
    m_statedDark.reset();
    if (darkAppearance() != was) emit darkAppearanceChanged(darkAppearance());
}

void DisplayPrefs::setGivenPaletteDark(bool dark)
{
    const bool was = darkAppearance();
    m_givenPaletteDark = dark;
    if (darkAppearance() != was) emit darkAppearanceChanged(darkAppearance());
}

} // namespace vantorel
