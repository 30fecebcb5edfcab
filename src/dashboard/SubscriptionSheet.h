#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel {

class CalendarService;
class NativeEditor;

// The sheet in which the user types a calendar feed's address to hand it to the calendar
// application. It shows what the calendar service accepts and says; the hand-off itself belongs to
// the screen that opened it, which it asks through `subscribeRequested`.
class SubscriptionSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int idealWidth = 560;
    static constexpr int idealHeight = 440;

    // `calendar` must outlive the sheet.
    SubscriptionSheet(CalendarService& calendar, const QString& address, QWidget* parent);

    QString address() const;
    // While a hand-off runs the primary button stays disabled.
    void setOpening(bool opening);

    NativeEditor* editor() const { return m_editor; }
    QLineEdit* addressField() const { return m_field; }
    QPushButton* primaryButton() const { return m_primary; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLabel() const { return m_error; }

signals:
    void addressEdited(const QString& address);
    void subscribeRequested();

private:
    void update();

    CalendarService& m_calendar;
    bool m_opening = false;
    NativeEditor* m_editor;
    QLineEdit* m_field;
    QLabel* m_secure;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_primary;
};

} // namespace vantorel
