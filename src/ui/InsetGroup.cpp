#include "ui/InsetGroup.h"

#include "ui/KitLook.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantorel {

namespace {

// The rows of a group, top to bottom, each at its own height for the group's width; room beyond
// them stays empty at the group's foot.
//
// A box layout measures every row again whenever one of them changes: the heights are cached
// for each row, but the minimum heights, which it asks for alongside, are not, and each is found
// by measuring the row's texts. A row's minimum height here is the height it asks for, so the
// group's heights come from the rows' cached ones and adding a row to a long list measures that
// row alone.
//
// A box layout also squeezes its rows while the group is smaller than they need, as it is for a
// moment each time the page around it grows (each enclosing widget is laid out in an event loop
// pass of its own, the innermost first), and stretches them while it is larger: each time, every
// row is moved and resized, and again once the group has its height. Here the rows keep their
// heights, and the last ones reach past the group until it has grown.
class RowLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    int heightForWidth(int width) const override
    {
        if (!hasHeightForWidth()) return -1;
        if (width != m_measuredWidth) {
            const QMargins margins = contentsMargins();
            int height = margins.top() + margins.bottom();
            int shown = 0;
            for (int i = 0; i < count(); ++i) {
                const QLayoutItem* item = itemAt(i);
                if (item->isEmpty()) continue;
                height += rowHeight(item, width - margins.left() - margins.right());
                if (shown++ > 0) height += spacing();
            }
            m_measuredWidth = width;
            m_measuredHeight = height;
        }
        return m_measuredHeight;
    }

    int minimumHeightForWidth(int width) const override { return heightForWidth(width); }

    void invalidate() override
    {
        m_measuredWidth = -1;
        QVBoxLayout::invalidate();
    }

    void setGeometry(const QRect& rect) override
    {
        if (!hasHeightForWidth()) {
            QVBoxLayout::setGeometry(rect);
            return;
        }
        QLayout::setGeometry(rect);
        const QRect inside = rect.marginsRemoved(contentsMargins());
        int y = inside.top();
        for (int i = 0; i < count(); ++i) {
            QLayoutItem* item = itemAt(i);
            if (item->isEmpty()) continue;
            const int height = rowHeight(item, inside.width());
            item->setGeometry(QRect(inside.left(), y, inside.width(), height));
            y += height + spacing();
        }
    }

private:
    // As a box layout takes it: for the width the row may have.
    static int rowHeight(const QLayoutItem* item, int width)
    {
        if (!item->hasHeightForWidth()) return item->sizeHint().height();
        const int least = item->minimumSize().width();
        return item->heightForWidth(std::max(least, std::min(width, item->maximumSize().width())));
    }

    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace

InsetGroup::InsetGroup(QWidget* parent)
    : QWidget(parent)
    , m_rows(new RowLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // A group that grows or shrinks draws only its foot again (see resizeEvent).
    setAttribute(Qt::WA_StaticContents);
    connect(&KitEnvironment::standard(), &KitEnvironment::increasedContrastChanged, this,
        qOverload<>(&QWidget::update));
}

void InsetGroup::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

void InsetGroup::arrangeRows(const QList<QWidget*>& rows)
{
    // A new row is shown before it joins the layout. Shown inside it, it has the group lay out
    // every row at once at the group's old height, then again once the group has grown: each
    // row moved and resized twice, its texts measured again, for every row added.
    for (QWidget* row : rows)
        if (row->isHidden()) row->show();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QLayoutItem* item = m_rows->itemAt(int(i));
        if (item && item->widget() == rows[i]) continue;
        m_rows->removeWidget(rows[i]);
        m_rows->insertWidget(int(i), rows[i]);
    }
    // Whatever is left below was not listed.
    while (m_rows->count() > rows.size()) {
        QLayoutItem* item = m_rows->takeAt(m_rows->count() - 1);
        if (QWidget* widget = item->widget()) widget->hide();
        delete item;
    }
}

void InsetGroup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A list that grows by a row below the visible part leaves the rows on screen as they were;
    // only the rounded foot moves. A new width changes the whole shape.
    const QSize before = event->oldSize();
    if (before.width() != width() || before.height() <= 0) {
        update();
        return;
    }
    const int foot = int(std::ceil(cornerRadius)) + 2;
    const int top = std::max(0, std::min(before.height(), height()) - foot);
    update(QRect(0, top, width(), std::max(before.height(), height()) - top));
}

void InsetGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitLook::paintGroupShape(painter, QRectF(rect()), cornerRadius, palette(),
        KitEnvironment::standard().increasedContrast());
}

} // namespace vantorel
