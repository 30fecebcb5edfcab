#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vantorel {

// Pages on top of each other, as tall as the page in front. A stacked widget is as tall as its
// tallest page (in height for width too), so that in a scrolled column a short page would get a
// scroll bar and empty room below it; here the pages behind are hidden and take no room.
class PageStack : public QWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    void addWidget(QWidget* page);
    void setCurrentWidget(QWidget* page);

private:
    QVBoxLayout* m_layout;
    QWidget* m_current = nullptr;
};

} // namespace vantorel
