#pragma once

#include "engine/Url.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel {

// Says that a meeting's link was not opened: why, as the desktop said it, and the link, which can
// be selected or copied to join the meeting another way. The copy leaves the dialog open.
class JoinFailureDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Couldn\u2019t open this meeting");

    JoinFailureDialog(const Url& link, const QString& reason, QWidget* parent = nullptr);

    // The reason, then what the user can do.
    static QString message(const QString& reason);

    QLabel* messageLabel() const { return m_message; }
    QLineEdit* link() const { return m_link; }
    QPushButton* copyButton() const { return m_copy; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QLabel* m_message;
    QLineEdit* m_link;
    QPushButton* m_copy;
    QDialogButtonBox* m_buttons;
};

} // namespace vantorel
