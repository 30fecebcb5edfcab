/*
 * Opens WAV files as SoundOutput objects backed by QSoundEffect. open checks the file header and
 * that an audio output exists before creating one. Each output plays its file once, either at once
 * or after a precise delay, and can fade its volume linearly. It emits finished only when playback
 * that actually started has stopped, and decodeFailed when loading fails while playback is wanted.
 */
#include "platform/linux/QtSoundDevice.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>
#include <cmath>

namespace vantorel {

namespace {

class QtSoundOutput final : public SoundOutput {
public:
    explicit QtSoundOutput(const QString& path)
    {
        m_effect = new QSoundEffect(this);
        m_effect->setLoopCount(1);
        // Paths starting with ':' are Qt resources and need the qrc scheme, so ":/cue.wav" becomes
        // "qrc:/cue.wav"; any other path is a local file.
        m_effect->setSource(path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                              : QUrl::fromLocalFile(path));
        m_delay.setSingleShot(true);
        m_delay.setTimerType(Qt::PreciseTimer);
        connect(&m_delay, &QTimer::timeout, this, [this] { m_effect->play(); });
        // m_sounded keeps a stop that happens before sound began, for example while still loading,
        // from being taken as the end.
        connect(m_effect, &QSoundEffect::playingChanged, this, [this] {
            if (m_effect->isPlaying())
                m_sounded = true;
            else if (m_wanted && m_sounded) {
                m_wanted = false;
                emit finished(true);
            }
        });
        connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
            // An error counts only while playback is wanted; it also cancels a pending delayed
            // start.
            if (m_effect->status() == QSoundEffect::Error && m_wanted) {
                m_wanted = false;
                m_delay.stop();
                emit decodeFailed();
            }
        });
        m_fade.setEasingCurve(QEasingCurve::Linear);
        connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_effect->setVolume(v.toFloat()); });
    }

    bool prepare() override { return m_effect->status() != QSoundEffect::Error; }
    void rewind() override { }
    bool start() override
    {
        m_wanted = true;
        m_effect->play();
        return m_effect->status() != QSoundEffect::Error;
    }
    bool startAfter(double seconds) override
    {
        m_wanted = true;
        // The delay is rounded up to whole milliseconds and clamped at zero: 0.0104 s waits 11 ms,
        // and a negative delay starts on the next timer pass.
        m_delay.start(std::max(0, int(std::ceil(seconds * 1000))));
        return m_effect->status() != QSoundEffect::Error;
    }
    // Reflects the request rather than QSoundEffect's state, so it is true during the delay and
    // while loading.
    bool isPlaying() const override { return m_wanted; }
    float volume() const override { return m_effect->volume(); }
    void setVolume(float volume) override
    {
        // Stops any running fade so its next step cannot overwrite this volume.
        m_fade.stop();
        m_effect->setVolume(volume);
    }
    void fadeVolume(float volume, double seconds) override
    {
        m_fade.stop();
        m_fade.setStartValue(m_effect->volume());
        m_fade.setEndValue(volume);
        // The duration is at least 1 ms: 0.0004 s rounds to 0 and becomes 1.
        m_fade.setDuration(std::max(1, int(std::lround(seconds * 1000))));
        m_fade.start();
    }
    void stop() override
    {
        m_wanted = false;
        m_delay.stop();
        m_fade.stop();
        m_effect->stop();
    }

private:
    QSoundEffect* m_effect = nullptr;
    QTimer m_delay;
    QVariantAnimation m_fade;
    bool m_wanted = false;
    bool m_sounded = false;
};

} // namespace

bool QtSoundDevice::looksLikeWave(const QByteArray& header)
{
    // Checks "RIFF" at offset 0 and "WAVE" at offset 8 of the first 12 bytes; the size field
    // between them is not examined.
    return header.size() >= 12 && header.startsWith("RIFF") && header.mid(8, 4) == "WAVE";
}

QtSoundDevice::QtSoundDevice(std::function<bool()> hasOutput)
    : m_hasOutput(std::move(hasOutput))
{
}

bool QtSoundDevice::systemHasOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<SoundOutput> QtSoundDevice::open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !looksLikeWave(file.read(12))) return nullptr;
    // Checked on every open, so an output that appears or disappears later is noticed.
    if (!m_hasOutput()) return nullptr;
    return std::make_unique<QtSoundOutput>(path);
}

} // namespace vantorel
