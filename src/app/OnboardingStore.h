#pragma once

#include <QObject>

namespace vantorel {

class UserDefaults;

// How far the user has got in the first-run flow (pages 0 to 4) and whether it is finished.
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

    void next();
    void back();
    void finish();
    void restart();

signals:
    void stepChanged();
    void completedChanged();
    void movedForwardChanged();

private:
    void setStep(qint64 value);
    void setCompleted(bool value);
    void setMovedForward(bool value);

    UserDefaults& m_defaults;
    qint64 m_step = 0;
    bool m_completed = false;
    bool m_movedForward = true;
};

} // namespace vantorel
