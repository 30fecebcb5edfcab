#include "ui/WindowFit.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vantorel::WindowFit {

QRect fitted(const QRect& content, const QSize& minimum, const QMargins& decorations, const QRect& available)
{
    const QRect room = available.marginsRemoved(decorations);
    if (room.isEmpty()) return content;
    QSize size = content.size();
    size.setWidth(std::min(size.width(), std::max(room.width(), std::min(minimum.width(), available.width()))));
    size.setHeight(std::min(size.height(), std::max(room.height(), std::min(minimum.height(), available.height()))));
    // Moved the least distance that brings the whole frame inside; a frame larger than the room
    // keeps its top and left edges (and so its title bar) on the screen.
    QRect placed(content.topLeft(), size);
    placed.moveLeft(std::max(room.left(), std::min(placed.left(), room.right() - size.width() + 1)));
    placed.moveTop(std::max(room.top(), std::min(placed.top(), room.bottom() - size.height() + 1)));
    return placed;
}

void apply(QWidget* window)
{
    QScreen* screen = window->isVisible() ? window->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = window->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // Until the desktop has framed the window its frame is unknown: allow for a title bar.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    QMargins decorations(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
        frame.bottom() - inner.bottom());
    if (!window->testAttribute(Qt::WA_WState_Created) || decorations.isNull()) decorations = QMargins(0, 32, 0, 0);
    QRect content = inner;
    if (!window->testAttribute(Qt::WA_Moved) && !window->isVisible()) {
        // First show: the middle of the free area.
        content.moveCenter(available.marginsRemoved(decorations).center());
    }
    // The layout's own minimum holds too, once it is applied at the first show.
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect target = fitted(content, minimum, decorations, available);
    if (target.size() != inner.size()) window->resize(target.size());
    // A window's position is its frame's.
    if (target.topLeft() != inner.topLeft()) window->move(target.topLeft() - QPoint(decorations.left(), decorations.top()));
}

} // namespace vantorel::WindowFit
