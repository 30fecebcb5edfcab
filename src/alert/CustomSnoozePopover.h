#pragma once

#include <QFrame>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace vantorel {

class UserDefaults;

// Asks for a number of minutes to snooze, 1 to 1440; remembers the last choice in the settings.
class CustomSnoozePopover : public QFrame {
    Q_OBJECT
public:
    CustomSnoozePopover(UserDefaults& defaults, qint64 minutes, std::function<void(qint64)> snooze, QWidget* parent);

    // The minutes typed, read in the user's locale; none when they are not a whole number.
    std::optional<qint64> minutes() const;

    QLineEdit* field() const { return m_field; }
    QPushButton* snoozeButton() const { return m_snooze; }

private:
    void submit();

    UserDefaults& m_defaults;
    std::function<void(qint64)> m_onSnooze;
    QLineEdit* m_field;
    QPushButton* m_snooze;
};

} // namespace vantorel
