/*
 * Edits the stored alert sound settings: an on/off box, a sound picker split into music cues and
 * system sounds, a length picker shown only for cues, a volume slider in whole percents, and a
 * preview button. User edits go straight into UserDefaults. What the widgets show is redrawn in
 * refresh() from the stored values whenever a setting or the preview's state changes.
 * settingChanged keeps the last seen value of each key, so the preview stops only when the sound,
 * the length or the on state really changes. Showing the editor repairs invalid stored values, and
 * hiding or destroying it stops the preview.
 */
#include "alert/AlertSoundPreferences.h"

#include "alert/AlertButton.h"
#include "alert/AlertContrast.h"
#include "alert/AlertControlsSettings.h"
#include "alert/AlertSoundPreview.h"
#include "alert/AlertSounds.h"
#include "platform/SettingsKeys.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStandardItemModel>
#include <cmath>

namespace vantorel {

namespace {

// One step a percent: the slider can only hold a value that its label shows exactly.
constexpr int sliderSteps = 100;
// Captions drawn in the secondary text colour of wherever the editor is placed.
constexpr const char* secondaryProperty = "vantorelSecondaryText";

// Makes a small wrapped plain-text caption at 85 % of the default font size. It is tagged so
// colourCaptions tints it with the secondary colour.
QLabel* caption(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    label->setProperty(secondaryProperty, true);
    return label;
}

// A non-selectable heading inside a picker.
void addSection(QComboBox* box, const QString& title)
{
    box->addItem(title);
    // A QComboBox's default model is a QStandardItemModel, so the item just added is its last row.
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    QStandardItem* item = model->item(box->count() - 1);
    // Without the selectable and enabled flags the heading can't be picked. Its item data is
    // empty, which the activated handler also skips.
    item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
}

// Builds a borderless row with a left label at least 64 wide, so the pickers and the slider in
// different rows start at the same x. The row's layout is handed back through `box` for the caller
// to fill.
QWidget* row(const QString& title, const QString& name, QWidget* parent, QHBoxLayout*& box, int spacing)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    box = new QHBoxLayout(widget);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    auto* label = new QLabel(title, widget);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(64);
    box->addWidget(label);
    return widget;
}

} // namespace

AlertSoundPreferences::AlertSoundPreferences(UserDefaults& defaults, const Clock& clock, SoundDevice& device,
    const ResourceBundle& resources, const DisplayPrefs& prefs, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_preview(new AlertSoundPreview(defaults, clock, device, resources, this))
{
    setObjectName(QStringLiteral("alertSoundPreferences"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);

    m_enabled = new QCheckBox(QStringLiteral("Play an alert sound"), this);
    m_enabled->setObjectName(QStringLiteral("soundEnabled"));
    column->addWidget(m_enabled);

    // Reused by each row() call below to receive that row's layout.
    QHBoxLayout* box = nullptr;
    m_soundRow = row(QStringLiteral("Sound"), QStringLiteral("soundRow"), this, box, 8);
    m_sound = new QComboBox(m_soundRow);
    m_sound->setObjectName(QStringLiteral("soundPicker"));
    m_sound->setAccessibleName(QStringLiteral("Sound"));
    addSection(m_sound, QStringLiteral("Music cues"));
    // Cue items carry the cue id as data and system items carry their own name. refresh and the
    // activated handler find items by this data.
    for (const AlertSoundClip& clip : AlertSounds::recommended())
        m_sound->addItem(clip.title, clip.id);
    addSection(m_sound, QStringLiteral("System sounds"));
    for (const QString& name : AlertSounds::system())
        m_sound->addItem(name, name);
    box->addWidget(m_sound, 1);
    // Its text and symbol are set in refresh, from whether a preview is playing.
    m_play = new AlertButton(prefs, QString(), m_soundRow);
    m_play->setObjectName(QStringLiteral("previewButton"));
    m_play->setMinimumWidth(48);
    box->addWidget(m_play);
    column->addWidget(m_soundRow);

    m_lengthRow = row(QStringLiteral("Length"), QStringLiteral("lengthRow"), this, box, 8);
    m_length = new QComboBox(m_lengthRow);
    m_length->setObjectName(QStringLiteral("lengthPicker"));
    m_length->setAccessibleName(QStringLiteral("Length"));
    // Each length's raw value is the item data, matching the string stored under the length key.
    for (AlertSoundLength length : allAlertSoundLengths)
        m_length->addItem(title(length), rawValue(length));
    box->addWidget(m_length, 1);
    column->addWidget(m_lengthRow);
    m_lengthCaption = caption(
        QStringLiteral("Brief is best for everyday alerts. Longer versions fade gently in and out."),
        QStringLiteral("lengthCaption"), this);
    column->addWidget(m_lengthCaption);
    m_systemCaption = caption(QStringLiteral("System sounds keep their original length."),
        QStringLiteral("systemSoundCaption"), this);
    column->addWidget(m_systemCaption);

    m_volumeRow = row(QStringLiteral("Volume"), QStringLiteral("volumeRow"), this, box, 12);
    m_volume = new QSlider(Qt::Horizontal, m_volumeRow);
    m_volume->setObjectName(QStringLiteral("volumeSlider"));
    // One slider step is one percent, and the stored volume is the value divided by sliderSteps: a
    // value of 45 stores 0.45.
    m_volume->setRange(0, sliderSteps);
    m_volume->setAccessibleName(QStringLiteral("Alert volume"));
    box->addWidget(m_volume, 1);
    m_volumeText = new QLabel(m_volumeRow);
    m_volumeText->setObjectName(QStringLiteral("volumeText"));
    m_volumeText->setTextFormat(Qt::PlainText);
    m_volumeText->setFixedWidth(40);
    m_volumeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont digits = m_volumeText->font();
    digits.setStyleHint(QFont::Monospace);
    m_volumeText->setFont(digits);
    box->addWidget(m_volumeText);
    column->addWidget(m_volumeRow);

    column->addWidget(
        caption(QStringLiteral("Plays once, at your chosen volume. Notification chimes use the brief "
                               "version and follow the system volume and Do Not Disturb; system sounds use "
                               "the default notification tone."),
            QStringLiteral("volumeCaption"), this));
    m_failure = caption(
        QStringLiteral("The sound couldn\u2019t play. Check your computer\u2019s audio output and try again."),
        QStringLiteral("failureCaption"), this);
    // Untagged so the secondary tint skips it; colourCaptions gives it its own red instead.
    m_failure->setProperty(secondaryProperty, false);
    column->addWidget(m_failure);

    // Seeds the last seen values that settingChanged compares against.
    m_lastEnabled = storedEnabled();
    m_lastSound = storedSound();
    m_lastLength = storedLength();
    m_lastVolume = storedVolume();

    // toggled also fires when refresh calls setChecked, so the m_refreshing check keeps a redraw
    // from writing the value back.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing) m_defaults.set(UserSettings::soundEnabled, on);
    });
    // activated fires only for a user's choice, not for refresh's setCurrentIndex. A section
    // heading's empty data is ignored.
    connect(m_sound, &QComboBox::activated, this, [this](int index) {
        const QString id = m_sound->itemData(index).toString();
        if (!id.isEmpty()) m_defaults.set(UserSettings::alertSound, id);
    });
    connect(m_length, &QComboBox::activated, this, [this](int index) {
        m_defaults.set(UserSettings::alertSoundLength, m_length->itemData(index).toString());
    });
    // valueChanged fires for refresh's setValue too, hence the guard.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            m_defaults.set(UserSettings::alertSoundVolume, double(value) / sliderSteps);
    });
    connect(m_play, &QPushButton::clicked, this, &AlertSoundPreferences::previewPressed);
    // Play, stop, completion and failure all come back through the preview's changed signal, which
    // redraws the button and the failure text.
    connect(m_preview, &AlertSoundPreview::changed, this, &AlertSoundPreferences::refresh);
    connect(&m_defaults, &UserDefaults::changed, this, &AlertSoundPreferences::settingChanged);
    // Captions are coloured before the first refresh; later palette changes recolour them through
    // changeEvent.
    colourCaptions();
    refresh();
}

AlertSoundPreferences::~AlertSoundPreferences()
{
    // Stops a preview still playing when the editor is destroyed, as happens when its popover
    // closes.
    m_preview->stop();
}

bool AlertSoundPreferences::storedEnabled() const
{
    return m_defaults.value(UserSettings::soundEnabled);
}

QString AlertSoundPreferences::storedSound() const
{
    return m_defaults.value(UserSettings::alertSound);
}

double AlertSoundPreferences::storedVolume() const
{
    return m_defaults.value(UserSettings::alertSoundVolume);
}

QString AlertSoundPreferences::storedLength() const
{
    return m_defaults.value(UserSettings::alertSoundLength);
}

// True only when the stored sound is one of the music cues. System names and unknown ids give
// false, which hides the length row.
bool AlertSoundPreferences::isMusic() const
{
    const QString sound = storedSound();
    for (const AlertSoundClip& clip : AlertSounds::recommended())
        if (clip.id == sound) return true;
    return false;
}

// Runs on each show, so a sound id or length that doesn't validate is replaced with its key's
// fallback before the pickers are seen.
void AlertSoundPreferences::repair()
{
    if (!AlertSounds::validID(storedSound()))
        m_defaults.set(UserSettings::alertSound, QString(UserSettings::alertSound.fallback));
    if (!alertSoundLengthFromRawValue(storedLength()))
        m_defaults.set(UserSettings::alertSoundLength, QString(UserSettings::alertSoundLength.fallback));
}

void AlertSoundPreferences::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // m_colouring drops palette changes that arrive while colourCaptions runs, so its own palette
    // writes can't start it again.
    if (event->type() == QEvent::PaletteChange && !m_colouring) colourCaptions();
}

void AlertSoundPreferences::colourCaptions()
{
    m_colouring = true;
    // Secondary text is the editor's window text at 60 % opacity, recomputed from the current
    // palette so it follows light and dark changes.
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.6f);
    const auto labels = findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (!label->property(secondaryProperty).toBool()) continue;
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, secondary);
        label->setPalette(pal);
    }
    QPalette red = m_failure->palette();
    // The failure text starts from a fixed red, which AlertContrast adjusts to stay readable on
    // this palette.
    red.setColor(QPalette::WindowText, AlertContrast::readableText(QColor(255, 59, 48), palette()));
    m_failure->setPalette(red);
    m_colouring = false;
}

void AlertSoundPreferences::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    repair();
}

void AlertSoundPreferences::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_preview->stop();
}

void AlertSoundPreferences::settingChanged(const QString& key)
{
    if (key == SettingsKeys::alertSound) {
        if (std::exchange(m_lastSound, storedSound()) != m_lastSound) m_preview->stop();
    } else if (key == SettingsKeys::alertSoundLength) {
        if (std::exchange(m_lastLength, storedLength()) != m_lastLength) m_preview->stop();
    } else if (key == SettingsKeys::soundEnabled) {
        const bool was = std::exchange(m_lastEnabled, storedEnabled());
        // Only a change from on to off stops both this preview and every other player through
        // stopAll. Turning sound on plays nothing.
        if (was && !m_lastEnabled) {
            m_preview->stop();
            AlertSoundPlayer::stopAll();
        }
    } else if (key == SettingsKeys::alertSoundVolume) {
        if (std::exchange(m_lastVolume, storedVolume()) != m_lastVolume) m_preview->updateVolume();
    } else {
        return;
    }
    refresh();
}

void AlertSoundPreferences::previewPressed()
{
    // The one button toggles: it stops a playing preview, otherwise it starts a new one.
    if (m_preview->isPlaying())
        m_preview->stop();
    else
        m_preview->play();
}

void AlertSoundPreferences::refresh()
{
    // Set for the whole redraw so that the signals fired by setChecked and setValue don't write
    // back to the defaults.
    m_refreshing = true;
    const bool enabled = storedEnabled();
    m_enabled->setChecked(enabled);
    // With sound off, the three rows stay visible but disabled.
    m_soundRow->setEnabled(enabled);
    m_lengthRow->setEnabled(enabled);
    m_volumeRow->setEnabled(enabled);

    // findData gives -1 for a stored value with no item, which leaves the picker blank until
    // repair restores a valid value.
    const int soundIndex = m_sound->findData(storedSound());
    m_sound->setCurrentIndex(soundIndex);
    const int lengthIndex = m_length->findData(storedLength());
    m_length->setCurrentIndex(lengthIndex);

    const bool music = isMusic();
    // System sounds have a single length, so the length row and its caption hide and the system
    // caption shows in their place.
    m_lengthRow->setVisible(music);
    m_lengthCaption->setVisible(music);
    m_systemCaption->setVisible(!music);

    // Read through AlertControlsSettings::number with 0 and 1 passed as bounds, so the percent is
    // meant for the slider's 0 to 100 range.
    const double volume = AlertControlsSettings::number(m_defaults, UserSettings::alertSoundVolume, 0, 1);
    // The whole-number part, read past binary rounding: a stored 0.29 shows 29, not 28.
    const int percent = int(std::floor(volume * 100 + 1e-9));
    m_volume->setValue(percent);
    m_volume->setAccessibleDescription(QStringLiteral("%1 percent").arg(percent));
    m_volumeText->setText(QString::number(percent) + QLatin1Char('%'));

    // Every label of the button follows the preview's playing flag, so it reads Stop exactly while
    // a preview runs.
    const bool playing = m_preview->isPlaying();
    m_play->setText(playing ? QStringLiteral("Stop") : QStringLiteral("Play"));
    m_play->setSymbol(playing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
    m_play->setAccessibleName(
        playing ? QStringLiteral("Stop sound preview") : QStringLiteral("Preview alert sound"));
    m_play->setToolTip(
        playing ? QStringLiteral("Stop the sound preview") : QStringLiteral("Play the selected sound"));
    // Shows while the preview's last play failed. stop() or a successful new play clears it.
    m_failure->setVisible(m_preview->failed());
    m_refreshing = false;
}

} // namespace vantorel
