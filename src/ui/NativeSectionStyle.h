#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantorel {

// The look of the dashboard's titled sections: a headline above the content, padded, on a rounded
// filled card with a hairline border.
struct NativeSectionStyle {
    static constexpr int spacing = 16;
    static constexpr int padding = 20;
    static constexpr qreal cornerRadius = 16;
};

// A titled section drawn with `NativeSectionStyle`.
class NativeSection : public QWidget {
    Q_OBJECT
public:
    explicit NativeSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    // The content, stretched to the full width and leading-aligned.
    QVBoxLayout* content() const { return m_content; }
    void addWidget(QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QVBoxLayout* m_content;
};

} // namespace vantorel
