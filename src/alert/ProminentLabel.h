#pragma once

#include <QLabel>

namespace vantorel {

// The label of a prominent button: semibold, centred across the full width, in the selected text
// colour on the selection colour that fills its button while it is enabled, and in the secondary
// text colour while it is not.
class ProminentLabel : public QLabel {
    Q_OBJECT
public:
    explicit ProminentLabel(const QString& title, QWidget* parent = nullptr);

    QColor textColor() const { return palette().color(QPalette::WindowText); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();
    bool m_applying = false;
};

} // namespace vantorel
