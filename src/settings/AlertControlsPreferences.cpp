/*
 * Lays out the alert's display, snooze, shortcut-delay and auto-dismiss controls in two sections
 * and binds each to its stored setting. The combo boxes and the checkbox write on activated or
 * clicked, which only the user's action emits. The two spin boxes write on valueChanged, which
 * setValue also emits, so refresh raises m_refreshing around its updates and those handlers skip
 * writing while it is set. A change to any of the five keys in the store runs refresh, which
 * redraws every control from the store and from the numbers AlertControlsSettings derives.
 */
#include "settings/AlertControlsPreferences.h"

#include "alert/AlertControlsSettings.h"
#include "engine/Text.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/FormCaption.h"
#include "settings/FormRow.h"
#include "ui/CountSuffix.h"
#include "ui/NativeSectionStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Offered pauses in seconds, with 0 shown as "Off". They are held as doubles, the type refresh
// reads the stored delay as, so findData can match it; a stored delay not listed here shows no
// selection.
constexpr double delayChoices[] = { 0, 1, 2, 3, 5, 10 };

// Builds a fixed-size spin box. With keyboard tracking off, valueChanged fires only once typing is
// committed, so a typed 120 writes once instead of as 1, 12 and 120. Its accessible name is the
// prefix without its trailing space.
QSpinBox* stepper(const QString& name, const QString& prefix, const QString& suffix, int low, int high,
    int step, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setPrefix(prefix);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    box->setAccessibleName(prefix.trimmed());
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

} // namespace

AlertControlsPreferences::AlertControlsPreferences(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("alertControlsPreferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(NativeSectionStyle::spacing);

    auto* displays = new NativeSection(QStringLiteral("Displays"), this);
    m_display = new QComboBox(displays);
    m_display->setObjectName(QStringLiteral("displayPicker"));
    m_display->addItem(QStringLiteral("All screens"), QStringLiteral("all"));
    m_display->addItem(QStringLiteral("Screen with the pointer"), QStringLiteral("active"));
    m_display->addItem(QStringLiteral("Main display"), QStringLiteral("main"));
    displays->addWidget(formRow(QStringLiteral("Show alerts on"), m_display, displays));
    displays->addWidget(formCaption(QStringLiteral("If a display disconnects, alerts move to an available screen."),
        QStringLiteral("displayCaption"), displays));
    column->addWidget(displays);

    auto* snooze = new NativeSection(QStringLiteral("Snooze and dismissal"), this);
    m_snooze = stepper(QStringLiteral("snoozeStepper"), QStringLiteral("Custom snooze: "),
        QStringLiteral(" minutes"), 1, 1440, 1, snooze);
    CountSuffix::apply(m_snooze, QStringLiteral(" minute"), QStringLiteral(" minutes"));
    snooze->addWidget(m_snooze);
    m_delay = new QComboBox(snooze);
    m_delay->setObjectName(QStringLiteral("delayPicker"));
    for (const double seconds : delayChoices)
        m_delay->addItem(seconds == 0 ? QStringLiteral("Off") : Text::counted(qint64(seconds), u"second", u"seconds"), seconds);
    snooze->addWidget(formRow(QStringLiteral("Delay Return and Space after appearing"), m_delay, snooze));
    snooze->addWidget(formCaption(
        QStringLiteral("Prevents accidental actions while typing. Escape always dismisses; buttons remain available."),
        QStringLiteral("delayCaption"), snooze));
    m_autoDismiss = new QCheckBox(QStringLiteral("Automatically dismiss unanswered alerts"), snooze);
    m_autoDismiss->setObjectName(QStringLiteral("autoDismissToggle"));
    snooze->addWidget(m_autoDismiss);
    // Range 10 to 600 in steps of 10: the arrows move 10 to 20, while typing can give any number
    // in the range.
    m_dismiss = stepper(QStringLiteral("dismissStepper"), QStringLiteral("Dismiss after "),
        QStringLiteral(" seconds"), 10, 600, 10, snooze);
    snooze->addWidget(m_dismiss);
    snooze->addWidget(formCaption(QStringLiteral("Automatic dismissal acknowledges the alert. Leave it off to keep "
                                                 "alerts visible until you respond."),
        QStringLiteral("dismissCaption"), snooze));
    column->addWidget(snooze);

    // Run before the connections are made, so the values it sets reach no handler.
    refresh();

    // Only the user's actions write; `refresh` sets the controls without passing their values on.
    UserDefaults& store = m_defaults;
    connect(m_display, &QComboBox::activated, this, [this](int index) {
        m_defaults.set(UserSettings::alertDisplay, m_display->itemData(index).toString());
    });
    connect(m_snooze, &QSpinBox::valueChanged, this, [this](int minutes) {
        if (!m_refreshing) m_defaults.set(UserSettings::customSnoozeMinutes, minutes);
    });
    connect(m_delay, &QComboBox::activated, this, [this](int index) {
        m_defaults.set(UserSettings::alertShortcutDelay, m_delay->itemData(index).toDouble());
    });
    connect(m_autoDismiss, &QCheckBox::clicked, this,
        [this](bool on) { m_defaults.set(UserSettings::alertAutoDismissEnabled, on); });
    connect(m_dismiss, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (!m_refreshing) m_defaults.set(UserSettings::alertAutoDismissSeconds, seconds);
    });
    connect(&store, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::alertDisplay || key == SettingsKeys::customSnoozeMinutes
            || key == SettingsKeys::alertShortcutDelay || key == SettingsKeys::alertAutoDismissEnabled
            || key == SettingsKeys::alertAutoDismissSeconds)
            refresh();
    });
}

void AlertControlsPreferences::refresh()
{
    // Set first and cleared last: every valueChanged that setValue emits in between is ignored by
    // the stepper handlers.
    m_refreshing = true;
    const UserDefaults& store = m_defaults;
    // A choice the picker does not offer shows no selection.
    m_display->setCurrentIndex(m_display->findData(
        store.value(UserSettings::alertDisplay)));
    // The steppers show the numbers the alert uses.
    m_snooze->setValue(AlertControlsSettings::snoozeMinutes(store));
    const double delay = store.value(UserSettings::alertShortcutDelay);
    m_delay->setCurrentIndex(m_delay->findData(delay));
    const bool autoDismiss
        = store.value(UserSettings::alertAutoDismissEnabled);
    m_autoDismiss->setChecked(autoDismiss);
    // The stepper clamps whatever it is given to its 10 to 600 range.
    m_dismiss->setValue(int(AlertControlsSettings::dismissSeconds(store)));
    // The stepper can be used only while automatic dismissal is on; its value is still shown when
    // it is off.
    m_dismiss->setEnabled(autoDismiss);
    m_refreshing = false;
}

} // namespace vantorel
