#pragma once

#include "platform/DisplayPrefs.h"

#include <QObject>
#include <QPalette>
#include <optional>

namespace vantorel {

// Keeps the application's palette, and with it every window's, on the desktop's colour scheme
// as `DisplayPrefs` reports it, live. The palette the application is given (Qt's own, or a
// platform theme's, also when the theme changes it while the application runs) is kept while it
// matches the scheme, and wherever the desktop says nothing of one; when it does not match (Qt
// stays light on some dark desktops) the light or dark palette that the alert also draws in
// stands in.
class DesktopPalette : public QObject {
    Q_OBJECT
public:
    explicit DesktopPalette(DisplayPrefs& prefs, QObject* parent = nullptr);
    ~DesktopPalette() override;

    static QPalette palette(bool dark);
    static bool isDark(const QPalette& palette);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    DisplayPrefs& m_prefs;
    // The application's palette when this began, put back when it ends.
    QPalette m_atStart;
    // The palette the application was last given by anyone else.
    QPalette m_given;
    // The one this set in its place, while it stands.
    std::optional<QPalette> m_standIn;
    bool m_applying = false;
};

} // namespace vantorel
