#pragma once

#include <QPointer>
#include <QWidget>

namespace vantorel {

// Groups neighbouring alert controls. Without the glass material there is nothing to merge, so the
// content is shown as it is.
class AlertControlGroup : public QWidget {
    Q_OBJECT
public:
    explicit AlertControlGroup(QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QPointer<QWidget> m_content;
};

} // namespace vantorel
