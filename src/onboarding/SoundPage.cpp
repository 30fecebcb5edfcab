/*
 * Builds the sound page and keeps it in step with the stored settings. The switch, the cue rows
 * and the slider only write to UserDefaults; each change comes back through UserDefaults::changed
 * into settingChanged. settingChanged rebuilds the list when the sound switch flips or when the
 * set of cues to show changes, and otherwise only refreshes it. rebuildRows recreates the cue rows
 * and the volume row and ends in updateRows, which marks the selected cue, swaps its symbol while
 * the preview plays, and shows the error line when the preview failed. The preview's own changed
 * signal also drives updateRows.
 */
#include "onboarding/SoundPage.h"

#include "alert/AlertSoundPlayer.h"
#include "alert/AlertSoundPreview.h"
#include "alert/AlertSounds.h"
#include "onboarding/AccessibleValue.h"
#include "onboarding/OnboardingColors.h"
#include "onboarding/OnboardingTexts.h"
#include "onboarding/PageHeader.h"
#include "onboarding/PageParts.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"
#include "ui/IconTile.h"
#include "ui/InsetGroup.h"
#include "ui/KitLook.h"
#include "ui/RowDivider.h"
#include "ui/SetupRow.h"
#include "ui/Symbol.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

namespace vantorel {

namespace {

// The slider's integer range: a stored volume of 0.5 sits at 500, and a slider value goes back to
// the setting as value / 1000.
constexpr int sliderSteps = 1000;

// Shows `name` in `label` in the accent colour or the secondary one, redrawn as the palette changes.
// The accent marks the chosen sound, alone: it must show, a pale one too.
void showSymbol(QLabel* label, const QString& name, bool accent)
{
    label->setProperty("symbol", name);
    if (accent)
        label->setForegroundRole(QPalette::Highlight);
    else
        KitLook::makeSecondary(label);
    Symbol::attach(label, name, 16, Symbol::Tint::showing);
}

// The object name "symbol" is how updateRows finds a row's icon; the fixed width of 30 keeps the
// titles of all rows aligned.
QLabel* symbol(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("symbol"));
    showSymbol(label, name, false);
    label->setFixedWidth(30);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A sound's row: its content is its label; while pressed it is filled, else it draws nothing.
// Drawn, not styled: a style sheet would keep its texts in the colours they were made in.
class SoundRow : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Nothing is drawn unless pressed, so the row shows the group's background; the checked
        // state has no fill of its own.
        if (isDown()) QPainter(this).fillRect(rect(), palette().color(QPalette::Midlight));
    }
};

} // namespace

// m_lastEnabled starts from the stored setting, so the first change of the switch can tell a turn
// from on to off.
SoundPage::SoundPage(UserDefaults& defaults, AlertSoundPreview& preview, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_preview(preview)
    , m_switchTile(new IconTile(QStringLiteral("speaker.wave.2.fill"), OnboardingColors::pink))
    , m_switch(new QCheckBox)
    , m_list(new QWidget)
    , m_failed(PageParts::errorLine(QStringLiteral("soundFailed"), OnboardingTexts::soundFailed()))
    , m_lastEnabled(soundEnabled())
{
    setObjectName(QStringLiteral("soundPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new IconTile(QStringLiteral("speaker.wave.2.fill"), OnboardingColors::pink, 56), 0, Qt::AlignHCenter);
    layout->addWidget(new PageHeader(QStringLiteral("Choose your alert sound"),
        QStringLiteral("Click a sound to hear it. More sounds and lengths are in Settings.")));

    auto* group = new InsetGroup(this);
    group->setObjectName(QStringLiteral("soundGroup"));
    m_switch->setObjectName(QStringLiteral("soundSwitch"));
    m_switch->setAccessibleName(QStringLiteral("Play a sound"));
    group->addRow(new SetupRow(QStringLiteral("Play a sound"), std::nullopt, true, m_switchTile, m_switch));
    auto* listLayout = new QVBoxLayout(m_list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    group->addRow(m_list);
    layout->addWidget(group);

    layout->addWidget(m_failed);

    // The switch only writes the setting; the page updates when the change comes back through
    // settingChanged.
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { m_defaults.set(UserSettings::soundEnabled, on); });
    connect(&m_defaults, &UserDefaults::changed, this, &SoundPage::settingChanged);
    connect(&m_preview, &AlertSoundPreview::changed, this, &SoundPage::updateRows);
    // Sets the switch and fills the list from the stored settings.
    rebuildRows();
}

bool SoundPage::soundEnabled() const
{
    return m_defaults.value(UserSettings::soundEnabled);
}

QString SoundPage::sound() const
{
    return m_defaults.value(UserSettings::alertSound);
}

double SoundPage::volume() const
{
    return m_defaults.value(UserSettings::alertSoundVolume);
}

// Featured cues come in the order of `featured`, each only when the catalogue has it; the stored
// sound is added only when the catalogue has it and it isn't listed yet. A stored featured cue
// gives the featured rows alone, another catalogue cue one row more, an identifier outside the
// catalogue nothing more.
QList<AlertSoundClip> SoundPage::soundChoices(const QString& sound)
{
    QList<AlertSoundClip> choices;
    const auto& catalogue = AlertSounds::recommended();
    for (const QString& id : featured)
        for (const AlertSoundClip& clip : catalogue)
            if (clip.id == id) {
                choices.append(clip);
                break;
            }
    // The break stops at the first catalogue entry with that id, so at most one extra row is
    // added.
    for (const AlertSoundClip& clip : catalogue)
        if (clip.id == sound) {
            const bool listed = std::any_of(choices.begin(), choices.end(), [&](const auto& c) { return c.id == sound; });
            if (!listed) choices.append(clip);
            break;
        }
    return choices;
}

QString SoundPage::soundName(const QString& sound)
{
    // The first catalogue match wins; an identifier outside the recommended catalogue comes back
    // unchanged.
    for (const AlertSoundClip& clip : AlertSounds::recommended())
        if (clip.id == sound) return clip.title;
    return sound;
}

QString SoundPage::volumeValue(double volume)
{
    // A stored volume that is no number reads as the default; the slider itself gives 0 to 1.
    const double v = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : UserSettings::alertSoundVolume.fallback;
    // Cut, not rounded: 0.999 reads "99 percent" and 0.005 "0 percent"; clamping makes 1.5 read
    // "100 percent".
    return QStringLiteral("%1 percent").arg(qint64(std::trunc(v * 100)));
}

void SoundPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the page shows, a stored sound AlertSounds rejects is replaced by the fallback;
    // that write emits changed, so the rows follow through settingChanged.
    if (!AlertSounds::validID(sound())) m_defaults.set(UserSettings::alertSound, QString(UserSettings::alertSound.fallback));
}

void SoundPage::rebuildRows()
{
    // Deletes dividers, rows and the volume row; the pointers kept to them are cleared at once so
    // no later call reaches a deleted widget.
    qDeleteAll(m_list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_rows.clear();
    m_slider = nullptr;
    m_volumeRow = nullptr;
    auto* listLayout = static_cast<QVBoxLayout*>(m_list->layout());
    const bool enabled = soundEnabled();
    {
        // Blocked so that matching the switch to the setting doesn't write the setting back.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(enabled);
    }
    m_switchTile->setSymbol(enabled ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill"),
        OnboardingColors::pink);
    // With sound off the list is hidden and left empty, and only the switch row remains.
    m_list->setVisible(enabled);
    if (enabled) {
        for (const AlertSoundClip& clip : soundChoices(sound())) {
            listLayout->addWidget(new RowDivider(m_list));
            auto* row = new SoundRow(m_list);
            row->setObjectName(QStringLiteral("soundRow"));
            row->setProperty("soundId", clip.id);
            row->setFlat(true);
            // Checked marks the selection for assistive technology; the checkmark shows it.
            row->setCheckable(true);
            row->setMinimumHeight(40);
            row->setCursor(Qt::PointingHandCursor);
            row->setAccessibleName(clip.title);
            row->setAccessibleDescription(QStringLiteral("Selects this sound and plays it"));
            auto* content = new QHBoxLayout(row);
            content->setContentsMargins(14, 0, 14, 0);
            content->setSpacing(12);
            auto* title = new QLabel(clip.title, row);
            title->setObjectName(QStringLiteral("soundTitle"));
            title->setTextFormat(Qt::PlainText);
            content->addWidget(symbol(QStringLiteral("music.note"), row));
            content->addWidget(title);
            content->addStretch(1);
            // The children ignore the mouse so a click anywhere on the row reaches the button.
            for (QWidget* child : row->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The id is copied because the clip is a loop temporary. The setting is written before
            // play(), and that write already reaches settingChanged, which may queue a rebuild
            // that deletes this row.
            connect(row, &QPushButton::clicked, this, [this, id = clip.id] {
                m_defaults.set(UserSettings::alertSound, id);
                m_preview.play();
                updateRows();
            });
            listLayout->addWidget(row);
            m_rows.append(row);
        }
        listLayout->addWidget(new RowDivider(m_list));
        m_volumeRow = new QWidget(m_list);
        m_volumeRow->setObjectName(QStringLiteral("volumeRow"));
        m_volumeRow->setMinimumHeight(44);
        auto* volumeLayout = new QHBoxLayout(m_volumeRow);
        volumeLayout->setContentsMargins(14, 0, 14, 0);
        volumeLayout->setSpacing(12);
        m_slider = new QSlider(Qt::Horizontal, m_volumeRow);
        m_slider->setObjectName(QStringLiteral("volumeSlider"));
        m_slider->setRange(0, sliderSteps);
        m_slider->setAccessibleName(QStringLiteral("Alert volume"));
        const double v = volume();
        // The value is set before valueChanged is connected, so it writes nothing back; 0.42 gives
        // 420, and a stored value that isn't finite puts the slider at 0.
        m_slider->setValue(std::isfinite(v) ? qRound(std::clamp(v, 0.0, 1.0) * sliderSteps) : 0);
        AccessibleValue::set(m_slider, volumeValue(v), QAccessible::Slider);
        // Each slider step writes the volume; settingChanged then refreshes the spoken value and
        // the preview volume.
        connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
            m_defaults.set(UserSettings::alertSoundVolume, double(value) / sliderSteps);
        });
        volumeLayout->addWidget(symbol(QStringLiteral("speaker.fill"), m_volumeRow));
        volumeLayout->addWidget(m_slider, 1);
        auto* loud = symbol(QStringLiteral("speaker.wave.3.fill"), m_volumeRow);
        loud->setFixedWidth(22);
        volumeLayout->addWidget(loud);
        listLayout->addWidget(m_volumeRow);
    }
    // Also runs with sound off, when m_rows is empty and only the failure line is updated.
    updateRows();
}

void SoundPage::updateRows()
{
    const QString current = sound();
    for (QPushButton* row : std::as_const(m_rows)) {
        // At most one row matches, since soundChoices lists each id once; with a stored sound
        // outside the choices none is selected.
        const bool selected = row->property("soundId").toString() == current;
        row->setChecked(selected);
        auto* icon = row->findChild<QLabel*>(QStringLiteral("symbol"));
        // The selected row shows a speaker only while the preview plays; the preview's changed
        // signal calls this again to bring the note back.
        const QString name = selected && m_preview.isPlaying() ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("music.note");
        showSymbol(icon, name, selected);
        auto* check = row->findChild<QLabel*>(QStringLiteral("checkmark"));
        // The checkmark is created only when missing and deleted when the row is no longer
        // selected, so a row never holds more than one.
        if (selected && !check) {
            check = new QLabel(row);
            check->setObjectName(QStringLiteral("checkmark"));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            check->setForegroundRole(QPalette::Highlight);
            Symbol::attach(check, QStringLiteral("checkmark"), 16, Symbol::Tint::showing);
            row->layout()->addWidget(check);
        } else if (!selected && check) {
            delete check;
        }
    }
    // Shown or hidden each time, so it disappears once the preview no longer reports a failure.
    m_failed->setVisible(m_preview.failed());
}

void SoundPage::settingChanged(const QString& key)
{
    if (key == SettingsKeys::soundEnabled) {
        const bool enabled = soundEnabled();
        // Sound stops only on the turn from on to off; writing the same value again, or turning it
        // on, stops nothing.
        if (m_lastEnabled && !enabled) {
            m_preview.stop();
            AlertSoundPlayer::stopAll();
        }
        m_lastEnabled = enabled;
        rebuildRows();
    } else if (key == SettingsKeys::alertSound) {
        // A cue outside the featured four gets a row of its own.
        QStringList shown;
        // The ids shown now, in row order, compared with those soundChoices gives for the new
        // sound.
        for (QPushButton* row : std::as_const(m_rows)) shown.append(row->property("soundId").toString());
        QStringList wanted;
        for (const auto& clip : soundChoices(sound())) wanted.append(clip.id);
        // Later: the row that was clicked may be among those rebuilt.
        if (shown != wanted && soundEnabled()) QMetaObject::invokeMethod(this, &SoundPage::rebuildRows, Qt::QueuedConnection);
        // Runs at once on the current rows so the mark moves without waiting; a queued rebuild
        // ends in updateRows again on the new rows.
        updateRows();
    } else if (key == SettingsKeys::alertSoundVolume) {
        // m_slider is null while sound is off, as rebuildRows leaves it.
        if (m_slider) AccessibleValue::set(m_slider, volumeValue(volume()), QAccessible::Slider);
        m_preview.updateVolume();
    }
}

} // namespace vantorel
