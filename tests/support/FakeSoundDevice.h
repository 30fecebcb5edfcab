#pragma once

#include "platform/SoundDevice.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <optional>

namespace vantorel::test {

class FakeClock;

// A sound that records what its owner asked of it. Tests end it with finishNaturally() or
// failDecoding(), as the audio device would.
class FakeSoundOutput final : public SoundOutput {
    Q_OBJECT
public:
    FakeSoundOutput(QString path, const FakeClock* clock)
        : m_path(std::move(path))
        , m_clock(clock)
    {
    }

    bool prepare() override { return m_canPrepare; }
    void rewind() override { ++m_rewinds; }
    bool start() override;
    bool startAfter(double seconds) override;
    bool isPlaying() const override { return m_playing; }
    float volume() const override { return m_volume; }
    void setVolume(float volume) override;
    void fadeVolume(float volume, double seconds) override;
    void stop() override;

    void finishNaturally();
    void failDecoding();

    QString path() const { return m_path; }
    bool m_canPrepare = true;
    bool m_canStart = true;
    int m_rewinds = 0;
    int m_starts = 0;
    int m_stops = 0;
    // When playback was asked to begin, on the fake clock.
    std::optional<double> m_startsAt;
    struct Fade {
        float to;
        double seconds;
    };
    QList<Fade> m_fades;

private:
    QString m_path;
    const FakeClock* m_clock;
    bool m_playing = false;
    float m_volume = 1;
};

// Opens every path in `openable` (all when it is empty and `openAll` is true).
class FakeSoundDevice final : public SoundDevice {
public:
    explicit FakeSoundDevice(const FakeClock* clock)
        : m_clock(clock)
    {
    }

    std::unique_ptr<SoundOutput> open(const QString& path) override;

    bool m_openAll = true;
    QSet<QString> m_openable;
    // Settings given to every output it opens.
    bool m_canPrepare = true;
    bool m_canStart = true;
    QStringList m_opened;
    QList<QPointer<FakeSoundOutput>> m_outputs;

    FakeSoundOutput* last() const { return m_outputs.isEmpty() ? nullptr : m_outputs.last().data(); }

private:
    const FakeClock* m_clock;
};

} // namespace vantorel::test
