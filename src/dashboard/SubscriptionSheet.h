#pragma once

#include "platform/DesktopNames.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel {

class NativeEditor;

// The sheet in which the user types a calendar feed's address to hand it to the calendar
// application. It shows which addresses the calendar service accepts; the hand-off itself belongs
// to the screen that opened it, which it asks through `subscribeRequested` and which tells it
// when the hand-off failed.
class SubscriptionSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int idealWidth = 560;
    static constexpr int idealHeight = 440;

    // `desktop` names the calendar application the sheet sends the user to.
    SubscriptionSheet(const QString& address, const DesktopNames& desktop, QWidget* parent);

    QString address() const;
    // While a hand-off runs the primary button stays disabled.
    void setOpening(bool opening);
    // Why the last hand-off failed, shown in the sheet; none after one that worked.
    void setFailure(const std::optional<QString>& failure);

    NativeEditor* editor() const { return m_editor; }
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLabel() const { return m_error; }

signals:
    void addressEdited(const QString& address);
    void subscribeRequested();

private:
    void update();

    bool m_opening = false;
    std::optional<QString> m_failure;
    DesktopNames m_desktop;
    NativeEditor* m_editor;
    QLineEdit* m_field;
    QLabel* m_secure;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_primary;
};

} // namespace vantorel
