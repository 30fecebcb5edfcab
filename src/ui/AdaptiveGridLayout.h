/*
 * Lays its items out in a grid whose column count follows the available width, with every cell the
 * same size. place does the arithmetic for both uses. With apply false it only returns the height
 * that heightForWidth and the size hints need; with apply true, setGeometry also moves each item
 * into its cell.
 */
#pragma once

#include "ui/ItemListLayout.h"

namespace vantorel {

// Cells at least `minimum` wide, as many to a line as fit, sharing the width equally.
class AdaptiveGridLayout : public ItemListLayout {
public:
    AdaptiveGridLayout(QWidget* parent, int minimum, int gap)
        : ItemListLayout(parent, gap)
        , m_minimum(minimum)
    {
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }

    int columnsAt(int width) const
    {
        // Every column but the last needs a gap, so one spacing is added to the width. For
        // example, minimum 100, gap 10 and width 320 give 330/110 = 3 columns.
        const int n = qMax(1, (width + spacing()) / (m_minimum + spacing()));
        // There are never more columns than items, and at least one even when there are none.
        return qMin<int>(n, qMax<int>(1, int(m_items.size())));
    }

    QSize sizeHint() const override
    {
        const int n = int(m_items.size());
        const int width = n * m_minimum + qMax(0, n - 1) * spacing();
        return { width, heightForWidth(width) };
    }
    QSize minimumSize() const override { return { m_minimum, heightForWidth(m_minimum) }; }

    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        place(rect, true);
    }

private:
    int cellHeight() const
    {
        int h = 0;
        for (QLayoutItem* item : m_items) h = qMax(h, item->sizeHint().height());
        return h;
    }

    int place(const QRect& rect, bool apply) const
    {
        if (m_items.isEmpty()) return 0;
        const int columns = columnsAt(rect.width());
        // Pixels left over by the integer division stay unused at the right edge.
        const int cell = (rect.width() - (columns - 1) * spacing()) / columns;
        // Every row takes the height of the tallest item's hint.
        const int h = cellHeight();
        const int rows = int((m_items.size() + columns - 1) / columns);
        if (apply)
            for (qsizetype i = 0; i < m_items.size(); ++i) {
                const int row = int(i / columns);
                const int column = int(i % columns);
                m_items[i]->setGeometry(QRect(rect.x() + column * (cell + spacing()), rect.y() + row * (h + spacing()), cell, h));
            }
        return rows * h + (rows - 1) * spacing();
    }

    int m_minimum;
};

} // namespace vantorel
