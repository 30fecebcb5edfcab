#pragma once

#include <QObject>
#include <optional>

namespace vantorel {

// The desktop's accessibility, appearance and power settings that change how alerts and windows
// draw: reduce motion, reduce transparency, increased contrast, low power and a dark colour
// scheme. Each is false where the desktop does not say; each change arrives as a signal, so
// nobody polls.
class DisplayPrefs : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY reduceTransparencyChanged)
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY increasedContrastChanged)
    Q_PROPERTY(bool lowPower READ lowPower NOTIFY lowPowerChanged)
    Q_PROPERTY(bool darkAppearance READ darkAppearance NOTIFY darkAppearanceChanged)
public:
    using QObject::QObject;

    // The desktop's, for the program's start to hand to what it builds.
    static DisplayPrefs& standard();

    bool reduceMotion() const { return m_reduceMotion; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    bool increasedContrast() const { return m_increasedContrast; }
    bool lowPower() const { return m_lowPower; }
    // The desktop prefers dark windows: as it says, or where it says nothing of its colour
    // scheme, as the palette the application is given (by a platform theme) is.
    bool darkAppearance() const { return m_statedDark.value_or(m_givenPaletteDark); }
    // Whether the palette the application is given is dark, for when the desktop says nothing.
    void setGivenPaletteDark(bool dark);

signals:
    void reduceMotionChanged(bool on);
    void reduceTransparencyChanged(bool on);
    void increasedContrastChanged(bool on);
    void lowPowerChanged(bool on);
    void darkAppearanceChanged(bool on);

protected:
    // Each setter signals only a real change.
    void setReduceMotion(bool on);
    void setReduceTransparency(bool on);
    void setIncreasedContrast(bool on);
    void setLowPower(bool on);
    // The desktop says which colour scheme it prefers, or says none.
    void setDarkAppearance(bool on);
    void setDarkAppearanceUnstated();

private:
    bool m_reduceMotion = false;
    bool m_reduceTransparency = false;
    bool m_increasedContrast = false;
    bool m_lowPower = false;
    std::optional<bool> m_statedDark;
    bool m_givenPaletteDark = false;
};

} // namespace vantorel
