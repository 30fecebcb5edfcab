#pragma once

#include "alert/AddressFailureDialog.h"
#include "engine/Url.h"

namespace vantorel {

// Says that a meeting's link was not opened: why, as the desktop said it, and the link, to copy
// and join the meeting another way.
class JoinFailureDialog : public AddressFailureDialog {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Couldn\u2019t open this meeting");

    JoinFailureDialog(const Url& link, const QString& reason, QWidget* parent = nullptr);

    // Opens one over `window` (none: on its own); it goes when closed.
    static JoinFailureDialog* present(const Url& link, const QString& reason, QWidget* window);

    // The reason, then what the user can do.
    static QString message(const QString& reason);
    using AddressFailureDialog::message;
};

} // namespace vantorel
