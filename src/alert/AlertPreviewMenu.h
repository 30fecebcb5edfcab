#pragma once

#include "alert/SampleAlerts.h"

#include <QMenu>

namespace vantorel {

// "Preview alert": shows a sample alert of each kind. Usable as a submenu or as the menu of a
// toolbar button.
class AlertPreviewMenu : public QMenu {
    Q_OBJECT
public:
    // `samples` must outlive the menu.
    explicit AlertPreviewMenu(SampleAlerts& samples, QWidget* parent = nullptr);

    static QString helpText();

protected:
    void changeEvent(QEvent* event) override;

private:
    void colourSymbols();

    SampleAlerts& m_samples;
};

} // namespace vantorel
