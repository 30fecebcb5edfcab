#pragma once

#include <QWidget>

class QToolButton;

namespace vantorel {

// A titled, closed-at-first group whose content shows while it is open.
class DisclosureGroup : public QWidget {
    Q_OBJECT
public:
    // The group takes over `content`.
    DisclosureGroup(const QString& title, QWidget* content, QWidget* parent = nullptr);

    bool isOpen() const;
    void setOpen(bool open);
    QToolButton* header() const { return m_header; }
    QWidget* content() const { return m_content; }

private:
    QToolButton* m_header;
    QWidget* m_content;
};

} // namespace vantorel
