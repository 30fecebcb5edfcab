#pragma once

#include "engine/AlertOccurrence.h"
#include "platform/Fallible.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantorel {

class AlertActionRow;
class AlertArtwork;
class AlertBackdrop;
class AlertButton;
class AlertInteractionState;
class AlertReadingSurface;
class Clock;
class DisplayPrefs;
class SoundDevice;
class UserDefaults;
class WindowMaterial;

// The content of a full-screen alert panel: artwork, priority and tone, title, a time line that
// counts every second, the source line, the row of actions and a footer about the keyboard and
// the queue. Every decision it cannot take itself goes back to the overlay through its inputs.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        AlertOccurrence alert;
        // Alerts waiting behind this one when the view was built.
        qint64 pendingCount = 0;
        std::function<void()> dismiss;
        // Succeeds when the link opened; otherwise why it did not, in a sentence.
        std::function<QCoro::Task<Fallible<>>(Url)> join;
        std::function<void(qint64 minutes)> snooze;
        // Absent when nobody takes a snooze to a time.
        std::function<void(TimePoint)> snoozeUntil;
        // Absent when nobody completes reminders.
        std::function<QCoro::Task<bool>()> completeReminder;
        TimePoint shortcutReadyAt = 0;
        std::shared_ptr<AlertInteractionState> interaction;
        std::function<void()> onConfigureSound;
        std::function<void()> onStartBreak;
        // Required: the time of day, and the settings the view shows and the popovers write.
        const Clock* clock = nullptr;
        UserDefaults* defaults = nullptr;
        // Required: the desktop's display settings, what it draws behind the alert, and the
        // sound device the sound settings preview on.
        const DisplayPrefs* prefs = nullptr;
        WindowMaterial* material = nullptr;
        SoundDevice* sound = nullptr;
    };

    // One control of the action row, as `actions` describes it.
    enum class Control { startBreak, completeReminder, join, otherLinks, dismiss, snooze };
    struct Action {
        Control control;
        QString text;
        bool prominent = false;
        bool isDefault = false; // answers Return
        bool enabled = true;

        bool operator==(const Action&) const = default;
    };

    OverlayView(Inputs inputs, TimePoint now, QWidget* parent = nullptr);
    ~OverlayView() override;

    const Inputs& inputs() const { return m_inputs; }

    // The time line when no break runs.
    QString timing(TimePoint now, AlertTone tone) const;
    QString footer(TimePoint now) const;
    // The controls of the action row at `now`, left to right.
    QList<Action> actions(TimePoint now) const;
    // The title as shown, after the private-titles setting.
    QString title() const;

    // Redraws everything that depends on the time; changes texts and visibility only.
    void update(TimePoint now);
    // Presses the control that answers Return, if one is shown and enabled.
    bool triggerDefaultAction();
    // Says that the meeting's `link` was not opened, and why.
    void showJoinFailure(const Url& link, const QString& reason);

    // The look in force now, from the settings and the desktop.
    bool isDark() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TimePoint now() const;
    void build();
    QWidget* buildTopBar();
    QVBoxLayout* buildScrollArea(QVBoxLayout* outer);
    void buildHeader();
    void buildTitle();
    void buildTimeBlock();
    void buildActionRow();
    void applyMetrics();
    void applySettings();
    void applyLook();
    void placeBackdrop();
    void updateActions(TimePoint now);
    void startBreak();
    void join(const Url& url);
    void completeReminder();
    void openCustomSnooze();
    void openSoundSettings();
    void showFailure(const QString& name, const QString& title, const QString& message);
    // Draws `dialog` like the alert, shows it over it and gives the keyboard back when it closes.
    void present(QDialog* dialog);
    QMenu* buildSnoozeMenu();
    void styleMenu(QMenu* menu);
    // The light or dark palette of the alert's own popovers, menus and dialogs.
    QPalette schemePalette() const;
    QMenu* buildOtherLinksMenu();
    static QCoro::Task<> joinTask(
        QPointer<OverlayView> view, std::function<QCoro::Task<Fallible<>>(Url)> join, Url url);
    static QCoro::Task<> completeTask(
        QPointer<OverlayView> view, std::function<QCoro::Task<bool>()> complete);

    Inputs m_inputs;
    TimePoint m_now;
    QString m_timeLineText;

    AlertBackdrop* m_backdrop = nullptr;
    AlertReadingSurface* m_surface = nullptr;
    QWidget* m_card = nullptr;
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_header = nullptr;
    QBoxLayout* m_surfaceRow = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_topBar = nullptr;
    AlertArtwork* m_artwork = nullptr;
    QLabel* m_priorityIcon = nullptr;
    QLabel* m_priority = nullptr;
    QLabel* m_tone = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_timeLine = nullptr;
    QLabel* m_source = nullptr;
    QLabel* m_footer = nullptr;
    AlertActionRow* m_actionRow = nullptr;
    AlertButton* m_soundButton = nullptr;
    QList<AlertButton*> m_buttons; // one per Control, in its order
};

} // namespace vantorel
