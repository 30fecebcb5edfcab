#pragma once

#include <QObject>

namespace vantorel {

// One opened sound on the audio device. It plays once from where it stands; its owner decides
// when. The end of playback and decoding failures arrive as signals.
class SoundOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Gets ready to play; false when the sound cannot be played.
    virtual bool prepare() = 0;
    virtual void rewind() = 0;
    // Starts at once; false when the device refused.
    virtual bool start() = 0;
    // Starts `seconds` from now on the device's clock; false when it cannot be scheduled.
    virtual bool startAfter(double seconds) = 0;
    // Playing or scheduled to play, and neither ended nor stopped.
    virtual bool isPlaying() const = 0;
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    // Moves the volume to `volume` evenly over `seconds`.
    virtual void fadeVolume(float volume, double seconds) = 0;
    // Ends playback (or a scheduled start) without reporting `finished`.
    virtual void stop() = 0;

signals:
    void finished(bool successfully);
    void decodeFailed();
};

} // namespace vantorel
