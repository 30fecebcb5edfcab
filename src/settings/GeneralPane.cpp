/*
 * Builds the general settings pane as four sections: setup guide, startup, tray and shortcuts. The
 * tray switches read and write `UserDefaults` through `SettingsToggle`. The login switch and its
 * message only mirror `AppModel`: a click asks the model to change and the switch is then reset
 * from the model's answer. The model's change signals also refresh it. The shortcuts section holds
 * a `GlobalShortcutPreferences` only when the model has global shortcuts; its caption is always
 * shown.
 */
#include "settings/GeneralPane.h"

#include "app/AppModel.h"
#include "platform/DesktopNames.h"
#include "platform/SettingsKeys.h"
#include "settings/GlobalShortcutPreferences.h"
#include "settings/SettingsToggle.h"
#include "ui/NativeSectionStyle.h"
#include "ui/ShortcutHint.h"
#include "ui/Symbol.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

GeneralPane::GeneralPane(AppModel& model, UserDefaults& defaults, std::function<void(const QString&)> openWindow,
    const KeyboardLayout& layout, const DesktopNames& desktop, QWidget* parent)
    : SettingsForm(parent)
    , m_model(model)
    , m_openWindow(std::move(openWindow))
    , m_setupGuide(new QPushButton(ShortcutHint::actionText(QStringLiteral("Show setup guide…")), this))
    , m_login(new QCheckBox(QStringLiteral("Start at login"), this))
    , m_loginMessage(caption(QString(), this))
{
    setObjectName(QStringLiteral("generalPane"));

    m_setupGuide->setObjectName(QStringLiteral("showSetupGuide"));
    Symbol::attach(m_setupGuide, QStringLiteral("sparkles"));
    // Aligned to the leading edge so the button keeps its own width instead of spanning the
    // section.
    add(QStringLiteral("Getting started"), m_setupGuide)->content()->setAlignment(m_setupGuide, Qt::AlignLeading);
    connect(m_setupGuide, &QPushButton::clicked, this, &GeneralPane::showSetupGuide);

    NativeSection* startup = section(QStringLiteral("Startup"));
    m_login->setObjectName(QStringLiteral("startAtLogin"));
    m_loginMessage->setObjectName(QStringLiteral("loginMessage"));
    startup->addWidget(m_login);
    startup->addWidget(m_loginMessage);
    startup->addWidget(caption(loginCaption, startup));
    // The switch asks the model and then shows what the system answered, never its own wish.
    connect(m_login, &QCheckBox::clicked, this, &GeneralPane::loginToggled);
    connect(&model, &AppModel::launchAtLoginChanged, this, &GeneralPane::showLogin);
    connect(&model, &AppModel::loginMessageChanged, this, &GeneralPane::showLogin);
    // Called once here so the switch and message show the model's state before any change signal
    // arrives.
    showLogin();

    NativeSection* tray = section(traySectionTitle(desktop));
    tray->setObjectName(QStringLiteral("traySection"));
    tray->addWidget(new SettingsToggle(QStringLiteral("Show next event title"), defaults,
        UserSettings::showNextEventTitle, tray));
    tray->addWidget(new SettingsToggle(QStringLiteral("Hide event titles for privacy"), defaults,
        UserSettings::privateTitles, tray));
    tray->addWidget(new SettingsToggle(QStringLiteral("Show countdown to next event"), defaults,
        UserSettings::showCountdown, tray));

    NativeSection* keys = section(QStringLiteral("Shortcuts"));
    // With no shortcuts object, `m_shortcuts` stays null and the section holds only the caption.
    if (GlobalShortcuts* shortcuts = model.shortcuts()) {
        m_shortcuts = new GlobalShortcutPreferences(*shortcuts, keys, layout);
        keys->addWidget(m_shortcuts);
    }
    // The launcher that runs the commands has no window to open from here: only the caption.
    auto* commands = caption(shortcutsCaption, keys);
    commands->setObjectName(QStringLiteral("shortcutsCaption"));
    keys->addWidget(commands);
}

QString GeneralPane::traySectionTitle(const DesktopNames& desktop)
{
    // GNOME gets "Top bar"; every other desktop gets "System tray".
    return desktop.desktop() == DesktopNames::Desktop::gnome ? QStringLiteral("Top bar") : QStringLiteral("System tray");
}

void GeneralPane::showSetupGuide()
{
    // The dashboard is hidden and onboarding restarted before the main window opens, so it opens
    // on the guide; an empty `m_openWindow` is skipped.
    m_model.setDashboardVisibleDuringSetup(false);
    m_model.onboarding().restart();
    if (m_openWindow) m_openWindow(QStringLiteral("main"));
}

void GeneralPane::loginToggled(bool on)
{
    m_model.setLogin(on);
    // Re-reading the model replaces the state the click set, so a refused change puts the switch
    // back.
    showLogin();
}

void GeneralPane::showLogin()
{
    m_login->setChecked(m_model.launchAtLogin());
    const auto& message = m_model.loginMessage();
    // With no message, the label is emptied and hidden.
    m_loginMessage->setText(message.value_or(QString()));
    m_loginMessage->setVisible(message.has_value());
}

} // namespace vantorel
