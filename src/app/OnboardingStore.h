#pragma once

#include <QObject>
#include <QString>
#include <expected>

namespace vantorel {

class UserDefaults;

// How far the user has got in the first-run flow (pages 0 to 4) and whether it is finished. A
// move that cannot be saved does not happen: `saveError` says why until a later save succeeds.
class OnboardingStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(bool movedForward READ movedForward NOTIFY movedForwardChanged)
public:
    static constexpr qint64 lastStep = 4;

    explicit OnboardingStore(UserDefaults& defaults, QObject* parent = nullptr);

    qint64 step() const { return m_step; }
    bool completed() const { return m_completed; }
    bool movedForward() const { return m_movedForward; }

    // Each false when the progress could not be saved; `saveError` then says why.
    bool next();
    bool back();
    bool finish();
    bool restart();
    const QString& saveError() const { return m_saveError; }

signals:
    void saveErrorChanged();
    void stepChanged();
    void completedChanged();
    void movedForwardChanged();

private:
    bool move(bool forward, qint64 step);
    bool setStep(qint64 value);
    bool setCompleted(bool value);
    bool saved(const std::expected<void, QString>& result);
    void setMovedForward(bool value);

    UserDefaults& m_defaults;
    qint64 m_step = 0;
    bool m_completed = false;
    bool m_movedForward = true;
    QString m_saveError;
};

} // namespace vantorel
