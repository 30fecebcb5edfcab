#pragma once

#include "alert/AddressFailureDialog.h"
#include "engine/Url.h"

namespace vantorel {

// Says that a Help item's page or email message could not be opened: the failure with the reason
// the desktop gave, and the address, which can be selected or copied to open it another way.
class LinkFailureDialog : public AddressFailureDialog {
    Q_OBJECT
public:
    // `item` is the menu item that was chosen ("Contact support").
    LinkFailureDialog(const QString& item, const Url& address, const QString& reason, QWidget* parent = nullptr);

    // Opens one over `window` (none: on its own); it goes when closed.
    static LinkFailureDialog* present(const QString& item, const Url& address, const QString& reason, QWidget* window);
    // What can be copied: the email address of a mailto: address, else the address itself.
    static QString copyable(const Url& address);
};

} // namespace vantorel
