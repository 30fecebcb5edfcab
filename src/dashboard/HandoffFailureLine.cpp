/*
 * A red, selectable plain-text label that shows a failure sentence and hides when given none;
 * watching a view through an event filter, it clears itself when the application hides that view.
 */
#include "dashboard/HandoffFailureLine.h"

#include "ui/KitLook.h"

#include <QEvent>

namespace vantorel {

HandoffFailureLine::HandoffFailureLine(const QString& objectName, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    KitLook::setFont(this, KitLook::TextStyle::callout);
    KitLook::makeDestructive(this);
    hide();
}

void HandoffFailureLine::report(const std::optional<QString>& failure)
{
    setText(failure.value_or(QString()));
    setVisible(failure.has_value());
}

void HandoffFailureLine::clearWhenLeaving(QWidget* view)
{
    view->installEventFilter(this);
}

bool HandoffFailureLine::eventFilter(QObject* watched, QEvent* event)
{
    // Hides the application makes are non-spontaneous; a minimised window's hide is spontaneous
    // and keeps the sentence.
    if (event->type() == QEvent::Hide && !event->spontaneous()) report(std::nullopt);
    return QLabel::eventFilter(watched, event);
}

} // namespace vantorel
