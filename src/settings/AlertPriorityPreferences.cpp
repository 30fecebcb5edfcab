/*
 * Builds the "Alert priority" section: a checkbox bound to the on-device setting, a status line
 * from the classifier, one legend entry per priority, and a note. The checkbox writes only on
 * clicked. refresh runs at build, on each classifier status change and when the store changes that
 * one key. It redraws the checkbox and status line from the classifier's model state and the
 * store.
 */
#include "settings/AlertPriorityPreferences.h"

#include "alert/AlertLook.h"
#include "app/AlertPriorityClassifier.h"
#include "engine/AlertPriority.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "settings/FormCaption.h"
#include "ui/KitLook.h"
#include "ui/NativeActionRow.h"
#include "ui/NativeSectionStyle.h"
#include "ui/Symbol.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// One entry of the legend: the priority's symbol in its colour, then its name.
QWidget* legendEntry(AlertPriority priority, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("legend-") + rawValue(priority));
    auto* box = new QHBoxLayout(entry);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    const QFont font = KitLook::font(KitLook::TextStyle::caption);
    auto* icon = new QLabel(entry);
    icon->setObjectName(QStringLiteral("legendSymbol"));
    QPalette tint = icon->palette();
    tint.setColor(QPalette::WindowText, color(priority));
    icon->setPalette(tint);
    // The caption font's line height is passed so the symbol matches the title beside it.
    Symbol::attach(icon, symbol(priority), QFontMetricsF(font).height(), Symbol::Tint::showing);
    box->addWidget(icon);
    auto* title = new QLabel(label(priority), entry);
    // Plain text, so the priority's label is shown literally and never read as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(font);
    box->addWidget(title);
    // The entry carries the name for assistive tools, since the icon label holds no text.
    entry->setAccessibleName(label(priority));
    return entry;
}

} // namespace

AlertPriorityPreferences::AlertPriorityPreferences(
    AlertPriorityClassifier& classifier, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_classifier(classifier)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("alertPriorityPreferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* section = new NativeSection(QStringLiteral("Alert priority"), this);
    column->addWidget(section);

    m_toggle = new QCheckBox(QStringLiteral("Use on-device intelligence"), section);
    m_toggle->setObjectName(QStringLiteral("priorityToggle"));
    section->addWidget(m_toggle);

    m_status = new QLabel(section);
    m_status->setObjectName(QStringLiteral("priorityStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    KitLook::setFont(m_status, KitLook::TextStyle::callout);
    KitLook::makeSecondary(m_status);
    section->addWidget(m_status);

    m_legend = new NativeActionRow(section);
    m_legend->setObjectName(QStringLiteral("priorityLegend"));
    // One entry per priority, in the order allAlertPriorities gives.
    for (const AlertPriority priority : allAlertPriorities) m_legend->addItem(legendEntry(priority, m_legend));
    section->addWidget(m_legend);

    section->addWidget(formCaption(
        QStringLiteral("Titles stay on this computer. Priority changes colors and icons only. Override it in Event Details."),
        QStringLiteral("priorityNote"), section));

    refresh();
    // Only a click writes: setChecked in refresh emits no clicked, so redrawing never changes the
    // stored choice.
    connect(m_toggle, &QCheckBox::clicked, this,
        [this](bool on) { m_defaults.set(UserSettings::onDevicePriorityEnabled, on); });
    // Every classifier status change redraws the section, so the status line follows the
    // classifier as it works.
    connect(&m_classifier, &AlertPriorityClassifier::statusChanged, this, &AlertPriorityPreferences::refresh);
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SettingsKeys::onDevicePriorityEnabled) refresh();
    });
}

void AlertPriorityPreferences::refresh()
{
    // Without a model the switch shows off and cannot be used; the stored choice stays as it is.
    const bool exists = m_classifier.modelExists();
    m_toggle->setEnabled(exists);
    m_toggle->setChecked(exists
        && m_defaults
               .value(UserSettings::onDevicePriorityEnabled));
    // A switch that cannot be used says why beside it, whatever the classifier last did.
    m_status->setText(exists ? m_classifier.status() : m_classifier.unavailability().value_or(m_classifier.status()));
}

} // namespace vantorel
