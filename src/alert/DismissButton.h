#pragma once

#include <QPushButton>

class QLabel;

namespace vantorel {

// "Dismiss" with an "esc" key cap beside it.
class DismissButton : public QPushButton {
    Q_OBJECT
public:
    explicit DismissButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QLabel* keyCap() const { return m_keyCap; }

private:
    QLabel* m_text;
    QLabel* m_keyCap;
};

} // namespace vantorel
