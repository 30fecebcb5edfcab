#pragma once

#include "alert/AlertButton.h"

class QLabel;

namespace vantorel {

// "Dismiss" with an "Esc" key cap beside it.
class DismissButton : public AlertButton {
    Q_OBJECT
public:
    explicit DismissButton(const DisplayPrefs& prefs, QWidget* parent = nullptr);

    QLabel* keyCap() const { return m_keyCap; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColors();

    QLabel* m_text;
    QLabel* m_keyCap;
};

} // namespace vantorel
