/*
 * Sets up a borderless list with a see-through base, so the window shows behind it. Each place's
 * symbol name is stored by row, so the icons can be drawn again in the new palette's colours.
 */
#include "ui/SidebarList.h"

#include "ui/SelectedLook.h"
#include "ui/Symbol.h"

#include <QEvent>

namespace vantorel {

SidebarList::SidebarList(QWidget* parent)
    : QListWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(18, 18));
    setSpacing(2);
    QPalette transparent = palette();
    transparent.setBrush(QPalette::Base, Qt::NoBrush);
    // With the base set to NoBrush, `SelectedLook::selection` uses the window colour as the
    // background when it picks the selection colours.
    setPalette(transparent);
    viewport()->setAutoFillBackground(false);
}

QListWidgetItem* SidebarList::addPlace(const QString& label, const QString& symbol)
{
    auto* item = new QListWidgetItem(label, this);
    item->setSizeHint(QSize(0, 32));
    m_symbols.append(symbol);
    // The new item was just appended, so its row is `count() - 1` and its symbol sits at that same
    // index.
    drawSymbol(count() - 1);
    return item;
}

void SidebarList::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) return;
    for (int row = 0; row < count(); ++row)
        drawSymbol(row);
}

void SidebarList::drawSymbol(int row)
{
    // On the selected row, in the selection's text colour, as the row's label.
    item(row)->setIcon(Symbol::icon(m_symbols.value(row), palette().color(QPalette::WindowText),
        SelectedLook::selection(palette(), QPalette::Active).text));
}

} // namespace vantorel
