#pragma once

#include <QWidget>

class QLabel;

namespace vantorel {

// The title and subtitle at the head of each page of the first-run flow, centred, wrapping
// rather than cut.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};

} // namespace vantorel
