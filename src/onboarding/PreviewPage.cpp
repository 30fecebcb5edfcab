/*
 * Builds the flow's preview page: one row per alert priority, each with a Preview button that asks
 * the app model for a demo alert, then pickers for where alerts show and how they look. Each
 * picker writes a choice the user makes to the user defaults. It also reselects itself whenever
 * that setting changes, with its signals blocked while it does.
 */
#include "onboarding/PreviewPage.h"

#include "app/AppModel.h"
#include "onboarding/ArtworkImage.h"
#include "onboarding/OnboardingColors.h"
#include "onboarding/OnboardingTexts.h"
#include "onboarding/PageHeader.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/PillButton.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// One preview row: the priority it demonstrates, its caption, and the name of its artwork.
struct Tile {
    AlertPriority priority;
    const char* caption;
    const char* artwork;
};

// The order of the tiles.
constexpr Tile tiles[] = {
    { AlertPriority::gentle, "Reminders and breaks", "AlertReminder" },
    { AlertPriority::timeSensitive, "A meeting is about to start", "AlertUpcoming" },
    { AlertPriority::urgent, "A meeting is starting now", "AlertStarting" },
    { AlertPriority::informational, "Heads-ups and FYIs", "AlertInformation" },
};

} // namespace

PreviewPage::PreviewPage(AppModel& model, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("previewPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new IconTile(QStringLiteral("arrow.up.left.and.arrow.down.right"), OnboardingColors::orange, 56),
        0, Qt::AlignHCenter);
    layout->addWidget(new PageHeader(QStringLiteral("See it in action"),
        QStringLiteral("Preview a real fullscreen alert. Press Esc to come back here.")));

    auto* samples = new InsetGroup(this);
    samples->setObjectName(QStringLiteral("previewTiles"));
    // Dividers go only between rows, so the four tiles get three dividers.
    bool first = true;
    for (const Tile& tile : tiles) {
        if (!first) samples->addRow(new RowDivider);
        first = false;
        const QString title = label(tile.priority);
        auto* button = new QPushButton(QStringLiteral("Preview"));
        button->setObjectName(QStringLiteral("previewButton"));
        // The accessible name carries the row's title, because every button's visible text is just
        // "Preview".
        button->setAccessibleName(QStringLiteral("Preview ") + title + QStringLiteral(" alert"));
        PillButton::apply(button);
        // The priority is copied into the lambda, so each button demos its own row.
        connect(button, &QPushButton::clicked, this, [this, priority = tile.priority] { demo(priority); });
        auto* row = new SetupRow(title, QString::fromUtf8(tile.caption), true,
            new ArtworkImage(QString::fromLatin1(tile.artwork), SetupRow::iconSide), button);
        row->setObjectName(QStringLiteral("previewTile"));
        samples->addRow(row);
    }
    layout->addWidget(samples);

    auto* choices = new InsetGroup(this);
    choices->setObjectName(QStringLiteral("previewChoices"));
    // Each item's data is the stored setting value, and its title is what the user reads; findData
    // and itemData convert between the two.
    m_display = picker(QStringLiteral("Show alerts on"), UserSettings::alertDisplay,
        { { QStringLiteral("All screens"), QStringLiteral("all") },
            { QStringLiteral("Screen with the pointer"), QStringLiteral("active") },
            { QStringLiteral("Main display"), QStringLiteral("main") } });
    m_display->setObjectName(QStringLiteral("displayPicker"));
    choices->addRow(new SetupRow(QStringLiteral("display.2"), OnboardingColors::blue, QStringLiteral("Show alerts on"),
        std::nullopt, true, m_display));
    choices->addRow(new RowDivider);
    m_appearance = picker(QStringLiteral("Appearance"), UserSettings::alertAppearance,
        { { OnboardingTexts::matchSystem(), QStringLiteral("system") }, { QStringLiteral("Light"), QStringLiteral("light") },
            { QStringLiteral("Dark"), QStringLiteral("dark") } });
    m_appearance->setObjectName(QStringLiteral("appearancePicker"));
    choices->addRow(new SetupRow(QStringLiteral("circle.lefthalf.filled"), OnboardingColors::gray,
        QStringLiteral("Appearance"), std::nullopt, true, m_appearance));
    layout->addWidget(choices);
}

void PreviewPage::demo(AlertPriority priority)
{
    // Three priorities play a demo with a matching tone, while informational has its own demo
    // without one. A value outside these four does nothing.
    switch (priority) {
    case AlertPriority::gentle: m_model.demo(AlertTone::reminder); return;
    case AlertPriority::timeSensitive: m_model.demo(AlertTone::upcoming); return;
    case AlertPriority::urgent: m_model.demo(AlertTone::startingNow); return;
    case AlertPriority::informational: m_model.demoInformation(); return;
    }
}

QComboBox* PreviewPage::picker(const QString& name, const Setting<QLatin1StringView>& setting,
    const QList<QPair<QString, QString>>& choices)
{
    auto* box = new QComboBox;
    box->setAccessibleName(name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& [title, value] : choices) box->addItem(title, value);
    // Reads the stored value and selects the matching item. For example, a stored "active" selects
    // "Screen with the pointer".
    auto select = [this, box, setting] {
        // A stored value that is none of the choices selects none.
        const QString stored = m_defaults.value(setting);
        // Signals are blocked while selecting, so a change made from storage emits nothing to the
        // box's listeners.
        const QSignalBlocker block(box);
        box->setCurrentIndex(box->findData(stored));
    };
    select();
    // activated fires only for the user's own choices, so only those write the item's value back
    // to the defaults.
    connect(box, &QComboBox::activated, this, [this, box, setting](int index) {
        m_defaults.set(setting, box->itemData(index).toString());
    });
    // Any change to this setting's key reselects the box, whichever page or part of the app made
    // it. The box is the context, so the connection ends with it.
    connect(&m_defaults, &UserDefaults::changed, box, [setting, select](const QString& changed) {
        if (changed == setting.key) select();
    });
    // The box is returned without a parent; the caller places it.
    return box;
}

} // namespace vantorel
