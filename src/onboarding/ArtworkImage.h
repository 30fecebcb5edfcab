#pragma once

#include <QLabel>

namespace vantorel {

// One of the alert illustrations ("AlertReminder", …) scaled to fit a square; decoration only.
class ArtworkImage : public QLabel {
    Q_OBJECT
public:
    ArtworkImage(const QString& name, int size, QWidget* parent = nullptr);

    const QString& name() const { return m_name; }

private:
    QString m_name;
};

} // namespace vantorel
