#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantorel {

class NativeSection;

// The content of one settings pane: titled sections one under the other. Placing a view in a
// pane is one call.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int widest = 660;

    explicit SettingsForm(QWidget* parent = nullptr);

    // A new titled section at the bottom, for the caller to fill.
    NativeSection* section(const QString& title);
    // A titled section holding `content` alone.
    NativeSection* add(const QString& title, QWidget* content);
    // `content` as it is, for a view that draws its own sections.
    void place(QWidget* content);

    // A caption in the secondary style.
    static QLabel* caption(const QString& text, QWidget* parent);
    // A one-line error in red.
    static QLabel* errorLine(QWidget* parent);

private:
    QVBoxLayout* m_column;
};

} // namespace vantorel
