#pragma once

#include "platform/DisplayPrefs.h"

#include <QObject>
#include <QPalette>

namespace vantorel {

// Keeps the application's palette, and with it every window's, on the desktop's colour scheme
// as `DisplayPrefs` reports it, live. Qt's own palette is kept while it already matches; when
// it does not (Qt stays light on some dark desktops) the light or dark palette that the alert also
// draws in stands in.
class DesktopPalette : public QObject {
    Q_OBJECT
public:
    explicit DesktopPalette(const DisplayPrefs& prefs, QObject* parent = nullptr);
    ~DesktopPalette() override;

    static QPalette palette(bool dark);
    static bool isDark(const QPalette& palette);

private:
    void apply();

    const DisplayPrefs& m_prefs;
    QPalette m_original;
};

} // namespace vantorel
