/*
 * Builds the palettes that widget pictures are drawn with: the style's standard light palette, a
 * hand-set dark one, high-contrast ones of either polarity, and variants made from these.
 * schemes() and switches() bundle them under names, and only the high-contrast schemes are marked
 * as asking for increased contrast.
 */
#include "support/KitPalette.h"

#include <QApplication>
#include <QStyle>

namespace vantorel::test::KitPalette {

QPalette light()
{
    // Whatever the installed application style gives as its standard palette.
    return QApplication::style()->standardPalette();
}

QPalette dark()
{
    // Starts from a default-constructed palette; roles not set below keep its colours.
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x36, 0x36, 0x39);
    const QColor text(0xf2, 0xf2, 0xf4);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(110));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x45, 0x45, 0x49));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Light, QColor(0x5a, 0x5a, 0x5e));
    p.setColor(QPalette::Midlight, QColor(0x4a, 0x4a, 0x4e));
    p.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3d));
    p.setColor(QPalette::Dark, QColor(0x1e, 0x1e, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    QColor placeholder = text;
    // Placeholder text is the normal text at 60% opacity.
    placeholder.setAlphaF(0.6f);
    p.setColor(QPalette::PlaceholderText, placeholder);
    // Only the disabled group of these three text roles is greyed; the other groups keep the
    // bright text.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x84));
    return p;
}

QPalette highContrast(bool dark)
{
    const QColor ground = dark ? Qt::black : Qt::white;
    const QColor text = dark ? Qt::white : Qt::black;
    // The arguments are window text, button, light, dark, mid, text, bright text, base and window:
    // ground roles take the background and text roles the foreground. ButtonText is not among
    // them, so it is set on the next line.
    QPalette p(text, ground, ground, ground, ground, text, text, ground, ground);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, dark ? QColor(0xff, 0xff, 0x00) : QColor(0x00, 0x00, 0xa0));
    p.setColor(QPalette::HighlightedText, dark ? Qt::black : Qt::white);
    QColor placeholder = text;
    placeholder.setAlphaF(0.5f);
    // Placeholder text is at half opacity, below the dark palette's 60%.
    p.setColor(QPalette::PlaceholderText, placeholder);
    return p;
}

QPalette yellowSelection()
{
    // Light high contrast with only the selection and its text replaced.
    QPalette p = highContrast(false);
    p.setColor(QPalette::Highlight, QColor(0xff, 0xff, 0x00));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

QPalette paleSeparators()
{
    // Starts from the style's light palette and overrides only the text, window, button, base and
    // mid roles.
    QPalette p = light();
    const QColor text(0x2e, 0x34, 0x36);
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(role, text);
    p.setColor(QPalette::Window, QColor(0xf6, 0xf5, 0xf4));
    p.setColor(QPalette::Button, QColor(0xf6, 0xf5, 0xf4));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Mid, QColor(0xde, 0xdd, 0xda));
    return p;
}

QList<Scheme> schemes()
{
    // Only the three high-contrast schemes set increasedContrast; light and dark keep the default
    // false.
    return { { "light", light() }, { "dark", dark() }, { "light, high contrast", highContrast(false), true },
        { "dark, high contrast", highContrast(true), true },
        { "yellow selection, high contrast", yellowSelection(), true } };
}

QList<Switch> switches()
{
    // Neither switch asks for increased contrast.
    return { { "light to dark", light(), dark() }, { "dark to light", dark(), light() } };
}

} // namespace vantorel::test::KitPalette
