#pragma once

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vantorel {

// The frame of every editor sheet: a title bar, the form and an action bar whose buttons sit at
// the trailing edge. Callers give "Cancel" the Escape key and the confirming button Return.
class NativeEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 540;
    static constexpr int defaultHeight = 520;
    static constexpr QSize minimum { 480, 420 };
    static constexpr QSize maximum { 760, 900 };

    NativeEditor(const QString& title, int width = defaultWidth, int height = defaultHeight,
        QWidget* parent = nullptr);

    QString title() const;
    // The form: the caller adds its sections here.
    QVBoxLayout* content() const { return m_content; }
    // Appends a button to the action bar; the editor takes it over.
    void addAction(QAbstractButton* button);
    QSize idealSize() const { return m_ideal; }

    QSize sizeHint() const override { return m_ideal; }

private:
    QLabel* m_title;
    QVBoxLayout* m_content;
    QHBoxLayout* m_actions;
    QSize m_ideal;
};

// The sizing a sheet takes from the editor it presents: its ideal size, within the editor's
// limits, and no larger than the window it belongs to allows.
struct NativeEditorSizing {
    static QSize size(const NativeEditor& editor, const QSize& offered);
    static void apply(QWidget* sheet, const NativeEditor& editor);
};

} // namespace vantorel
