#include "platform/DesktopPalette.h"

#include <QApplication>

namespace vantorel {

DesktopPalette::DesktopPalette(DisplayPrefs& prefs, QObject* parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_atStart(QApplication::palette())
    , m_given(m_atStart)
{
    // Reports the given palette before the first apply(), so that darkAppearance already follows
    // it when the desktop states nothing.
    m_prefs.setGivenPaletteDark(isDark(m_given));
    connect(&m_prefs, &DisplayPrefs::darkAppearanceChanged, this, &DesktopPalette::apply);
    qApp->installEventFilter(this);
    apply();
}

DesktopPalette::~DesktopPalette()
{
    qApp->removeEventFilter(this);
    QApplication::setPalette(m_atStart);
}

bool DesktopPalette::eventFilter(QObject* watched, QEvent* event)
{
    // A palette that someone else gave the application (a platform theme whose colours the user
    // edited): followed as the given one.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !m_applying) {
        const QPalette now = QApplication::palette();
        if (!(m_standIn && now == *m_standIn) && !(now == m_given)) {
            m_given = now;
            m_standIn.reset();
            // Signals, and so applies, when the desktop's appearance turns with it.
            const bool before = m_prefs.darkAppearance();
            m_prefs.setGivenPaletteDark(isDark(m_given));
            if (m_prefs.darkAppearance() == before) apply();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool DesktopPalette::isDark(const QPalette& palette)
{
    // Dark when the active Window colour has lightness below one half: (30, 30, 33) has about 0.12
    // and (242, 242, 245) about 0.95.
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

QPalette DesktopPalette::palette(bool dark)
{
    const QColor window = dark ? QColor(30, 30, 33) : QColor(242, 242, 245);
    const QColor text = dark ? QColor(245, 245, 247) : QColor(29, 29, 31);
    const QColor secondary = dark ? QColor(174, 174, 178) : QColor(99, 99, 104);
    const QColor base = dark ? QColor(44, 44, 48) : QColor(255, 255, 255);
    // The two-colour constructor derives every role in every group first; the loop then overrides
    // the active and inactive roles, and the disabled group is set last.
    QPalette p(dark ? QColor(58, 58, 62) : QColor(255, 255, 255), window);
    for (auto group : { QPalette::Active, QPalette::Inactive }) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, dark ? QColor(52, 52, 56) : QColor(246, 246, 248));
        p.setColor(group, QPalette::Button, dark ? QColor(58, 58, 62) : QColor(255, 255, 255));
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Highlight, dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, dark ? QColor(100, 170, 255) : QColor(0, 102, 204));
        p.setColor(group, QPalette::Light, dark ? QColor(80, 80, 86) : QColor(255, 255, 255));
        p.setColor(group, QPalette::Mid, dark ? QColor(72, 72, 76) : QColor(200, 200, 205));
        p.setColor(group, QPalette::Dark, dark ? QColor(20, 20, 22) : QColor(160, 160, 165));
    }
    const QColor dimmed = dark ? QColor(110, 110, 115) : QColor(170, 170, 175);
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, dark ? QColor(44, 44, 48) : QColor(250, 250, 250));
    p.setColor(QPalette::Disabled, QPalette::Button, dark ? QColor(50, 50, 54) : QColor(240, 240, 242));
    p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
    p.setColor(QPalette::Disabled, QPalette::Text, dimmed);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed);
    p.setColor(QPalette::Disabled, QPalette::Highlight, dark ? QColor(60, 80, 110) : QColor(160, 190, 230));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, dimmed);
    return p;
}

void DesktopPalette::apply()
{
    const bool dark = m_prefs.darkAppearance();
    // A light given palette while darkAppearance is true is replaced by palette(true); one that
    // already agrees stays.
    const QPalette wanted = isDark(m_given) == dark ? m_given : palette(dark);
    // Records what this installs, so that the event filter can tell it from a palette set
    // elsewhere.
    if (wanted == m_given) m_standIn.reset();
    else m_standIn = wanted;
    if (QApplication::palette() == wanted) return;
    // Lets the event filter skip the ApplicationPaletteChange that setPalette sends while it runs.
    m_applying = true;
    QApplication::setPalette(wanted);
    m_applying = false;
}

} // namespace vantorel
