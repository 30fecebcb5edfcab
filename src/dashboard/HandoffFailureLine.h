#pragma once

#include <QLabel>
#include <optional>

namespace vantorel {

// The sentence of a hand-off to the desktop that failed, shown in red beside the control that
// started it: hidden until a failure, cleared by the next success and when the user leaves the
// view (a page change or a closed window, not a minimised one).
class HandoffFailureLine : public QLabel {
    Q_OBJECT
public:
    explicit HandoffFailureLine(const QString& objectName, QWidget* parent = nullptr);

    // The hand-off's outcome: its failure sentence, or none for a success.
    void report(const std::optional<QString>& failure);

    // Clears the line when `view` is hidden by the application.
    void clearWhenLeaving(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vantorel
