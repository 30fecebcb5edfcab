/*
 * Builds the preview menu: an Informational entry plus one entry per alert tone, each calling
 * SampleAlerts when triggered. Each action, and the menu's own action, keeps its symbol name in a
 * dynamic property, so colourSymbols can redraw every icon in the current text colour, both at
 * construction and at each palette change.
 */
#include "alert/AlertPreviewMenu.h"

#include "alert/AlertLook.h"
#include "alert/SymbolImage.h"

#include <QEvent>

namespace vantorel {

namespace {

const char* const symbolProperty = "vantorelSymbol";

} // namespace

AlertPreviewMenu::AlertPreviewMenu(SampleAlerts& samples, QWidget* parent)
    : QMenu(parent)
    , m_samples(samples)
{
    setObjectName(QStringLiteral("alertPreviewMenu"));
    setTitle(QStringLiteral("Preview alert"));
    setToolTip(helpText());
    setToolTipsVisible(true);
    // The tooltip goes on both the menu and its menu action, so it shows whether the menu opens as
    // a submenu or from a toolbar button.
    menuAction()->setToolTip(helpText());

    QAction* information = addAction(QStringLiteral("Informational"));
    information->setProperty(symbolProperty, QStringLiteral("info.circle"));
    information->setObjectName(QStringLiteral("previewInformational"));
    connect(information, &QAction::triggered, this, [this] { m_samples.demoInformation(); });
    for (AlertTone tone : allAlertTones) {
        // Texts from the catalogue: "&" would turn into a mnemonic.
        QAction* action = addAction(label(tone).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setProperty(symbolProperty, symbol(tone));
        action->setObjectName(QStringLiteral("preview_") + rawValue(tone));
        connect(action, &QAction::triggered, this, [this, tone] { m_samples.demo(tone); });
    }
    menuAction()->setProperty(symbolProperty, QStringLiteral("play.rectangle"));
    colourSymbols();
}

void AlertPreviewMenu::changeEvent(QEvent* event)
{
    // The base class runs first, so the new palette is in place before the symbols read it.
    QMenu::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) colourSymbols();
}

// In the text colour of the menu as it is now: the desktop's scheme may arrive, or change, after
// the menu was made.
void AlertPreviewMenu::colourSymbols()
{
    const QColor ink = palette().color(QPalette::WindowText);
    QList<QAction*> items = actions();
    // The menu's own action is not in actions(), so it is added to give the submenu or button icon
    // the same colour.
    items.append(menuAction());
    for (QAction* action : std::as_const(items))
        action->setIcon(SymbolImage::icon(action->property(symbolProperty).toString(), ink));
}

QString AlertPreviewMenu::helpText()
{
    return QStringLiteral("Preview a fullscreen alert on every display. Press Escape to dismiss.");
}

} // namespace vantorel
