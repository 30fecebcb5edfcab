#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

namespace vantorel {

// Draws a ring round the control that keyboard focus is on, while the user moves it with the
// keyboard (a click puts it away until the next Tab). The style draws the ring (`KitStyle`), in a
// frame laid over the control's surroundings, so it shows whatever the control draws itself. The
// application's events are watched for that click only while a window is in the keyboard's mode.
class FocusRing : public QObject {
    Q_OBJECT
public:
    explicit FocusRing(QObject* parent = nullptr);
    ~FocusRing() override;

    // The control the ring is round now; none while it is put away.
    QWidget* control() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* now);
    void watchClicks(bool on);

    QPointer<QFocusFrame> m_frame;
    bool m_watchingClicks = false;
};

} // namespace vantorel
