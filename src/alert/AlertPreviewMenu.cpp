#include "alert/AlertPreviewMenu.h"

#include "alert/AlertLook.h"
#include "alert/SymbolImage.h"

namespace vantorel {

AlertPreviewMenu::AlertPreviewMenu(SampleAlerts& samples, QWidget* parent)
    : QMenu(parent)
    , m_samples(samples)
{
    setObjectName(QStringLiteral("alertPreviewMenu"));
    setTitle(QStringLiteral("Preview alert"));
    const QColor ink = palette().color(QPalette::WindowText);
    setIcon(SymbolImage::icon(QStringLiteral("play.rectangle"), ink));
    setToolTip(helpText());
    setToolTipsVisible(true);
    menuAction()->setToolTip(helpText());

    QAction* information
        = addAction(SymbolImage::icon(QStringLiteral("info.circle"), ink), QStringLiteral("Informational"));
    information->setObjectName(QStringLiteral("previewInformational"));
    connect(information, &QAction::triggered, this, [this] { m_samples.demoInformation(); });
    for (AlertTone tone : allAlertTones) {
        // Texts from the catalogue: "&" would turn into a mnemonic.
        QAction* action = addAction(SymbolImage::icon(symbol(tone), ink),
            label(tone).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setObjectName(QStringLiteral("preview_") + rawValue(tone));
        connect(action, &QAction::triggered, this, [this, tone] { m_samples.demo(tone); });
    }
}

QString AlertPreviewMenu::helpText()
{
    return QStringLiteral("Preview a fullscreen alert on every display. Press Escape to dismiss.");
}

} // namespace vantorel
