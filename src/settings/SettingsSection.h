#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantorel {

// One section of a grouped settings form: a header above a rounded, filled group that holds the
// section's controls one under the other.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 14;
    static constexpr int spacing = 10;

    explicit SettingsSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    // Appends a control; the section takes it over.
    void addWidget(QWidget* widget);
    // Appends a caption: caption size, secondary colour, plain text.
    QLabel* addCaption(const QString& text);
    QVBoxLayout* content() const { return m_content; }

private:
    QLabel* m_title;
    QVBoxLayout* m_content;
};

} // namespace vantorel
