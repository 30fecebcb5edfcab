/*
 * Lays out widgets side by side when the given width holds them at their ideal widths, and one
 * under the other otherwise. FirstFitLayout keeps its items in m_items, inherited from
 * ItemListLayout. It measures the side-by-side width from the size hints of shown items plus
 * spacing. One arrange routine both computes the height for a width and, when asked, places the
 * items, so heightForWidth, sizeHint and setGeometry always agree. NativeActionRow installs this
 * layout on itself with a height-for-width policy and forwards addItem and rowWidth to it.
 */
#include "ui/NativeActionRow.h"

#include "ui/ItemListLayout.h"

#include <QLayout>
#include <QList>

namespace vantorel {

namespace {

// Places its items side by side when they fit at their ideal widths, else stacked.
class FirstFitLayout : public ItemListLayout {
public:
    explicit FirstFitLayout(QWidget* parent)
        : ItemListLayout(parent, NativeActionRow::spacing)
    {
    }
    // Claims no expanding direction, so the row never asks for spare space.
    Qt::Orientations expandingDirections() const override { return {}; }

    int rowWidth() const
    {
        int width = 0;
        int shown = 0;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty()) continue;
            width += item->sizeHint().width();
            ++shown;
        }
        // Example: visible hints of 80 and 100 with spacing 8 give 188. Hidden items add neither
        // width nor spacing.
        return width + qMax(0, shown - 1) * spacing();
    }

    // The row stacks only when the width is strictly narrower than the row; an equal width stays
    // side by side.
    bool stackedAt(int width) const { return width < rowWidth(); }

    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }

    QSize sizeHint() const override { return { rowWidth(), arrange(QRect(0, 0, rowWidth(), 0), false) }; }

    // The minimum is the widest single item, the width of the stacked arrangement, so a parent can
    // shrink the row that far.
    QSize minimumSize() const override
    {
        int width = 0;
        for (QLayoutItem* item : m_items)
            if (!item->isEmpty()) width = qMax(width, item->sizeHint().width());
        return { width, 0 };
    }

    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Returns the height used. With place false nothing moves, which lets heightForWidth and
    // sizeHint measure without side effects.
    int arrange(const QRect& rect, bool place) const
    {
        const bool stacked = stackedAt(rect.width());
        int x = rect.x();
        int y = rect.y();
        int rowHeight = 0;
        for (QLayoutItem* item : m_items)
            if (!item->isEmpty()) rowHeight = qMax(rowHeight, item->sizeHint().height());
        int used = 0;
        bool first = true;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty()) continue;
            const QSize hint = item->sizeHint();
            if (stacked) {
                if (!first) y += spacing();
                // Stacked items are leading-aligned and cut to the rect's width.
                if (place) item->setGeometry(QRect(QPoint(rect.x(), y), QSize(qMin(hint.width(), rect.width()), hint.height())));
                y += hint.height();
                used = y - rect.y();
            } else {
                if (!first) x += spacing();
                // Each item is centred in the taller of the rect's height and the tallest hint.
                // Example: a rect height of 0 (from heightForWidth), a row height of 30 and a hint
                // of 24 give top = y + 3.
                const int top = rect.y() + (qMax(rect.height(), rowHeight) - hint.height()) / 2;
                if (place) item->setGeometry(QRect(QPoint(x, top), hint));
                x += hint.width();
                used = rowHeight;
            }
            first = false;
        }
        // Zero when no item is shown.
        return used;
    }

};

} // namespace

NativeActionRow::NativeActionRow(QWidget* parent)
    : QWidget(parent)
{
    // Created with this widget as parent, the layout becomes layout(), which addItem and rowWidth
    // cast back to.
    new FirstFitLayout(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width makes parent layouts ask for the taller stacked height when the row gets
    // narrow.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void NativeActionRow::addItem(QWidget* item)
{
    layout()->addWidget(item);
}

int NativeActionRow::rowWidth() const
{
    return static_cast<FirstFitLayout*>(layout())->rowWidth();
}

} // namespace vantorel
