#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel {

// Says that an address (a meeting's link, a web page, an email address) was not opened: a warning
// with the failure and its reason, and the address, which can be selected or copied to open it
// another way. Copying leaves the dialog open; OK closes it.
class AddressFailureDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        // A line in bold above the message; none when empty.
        QString heading;
        QString message;
        // The copy button ("Copy Link") and the address field's accessible name ("Meeting link").
        QString copy;
        QString addressName;
    };

    AddressFailureDialog(const Texts& texts, const QString& address, QWidget* parent = nullptr);

    // Shows it in front, modal over its parent's window when it has one (else on its own); it is
    // deleted once closed.
    void showUntilClosed();

    QLabel* message() const { return m_message; }
    QLineEdit* address() const { return m_address; }
    QPushButton* copyButton() const { return m_copy; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QLabel* m_message;
    QLineEdit* m_address;
    QPushButton* m_copy;
    QDialogButtonBox* m_buttons;
};

} // namespace vantorel
