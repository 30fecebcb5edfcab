#pragma once

#include <QWidget>

namespace vantorel {

// One dot per page of the first-run flow, the current one highlighted; read out as a single
// element "Setup progress" with the value "Step n of m".
class PageDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int dotSize = 7;
    static constexpr int spacing = 8;

    explicit PageDots(int count, QWidget* parent = nullptr);

    int count() const { return m_count; }
    int current() const { return m_current; }
    void setCurrent(int current);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_current = 0;
};

} // namespace vantorel
