/*
 * Keeps a layout's items in a list, in insertion order. It starts with zero margins and the given
 * spacing, and reports height-for-width.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace vantorel {

// The item bookkeeping of the kit's own layouts; subclasses place the items.
class ItemListLayout : public QLayout {
public:
    explicit ItemListLayout(QWidget* parent, int spacing)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(spacing);
    }
    // takeAt(0) returns null once the list is empty, which ends the loop. Every item still held is
    // deleted.
    ~ItemListLayout() override
    {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // QList::value returns null for an index out of range, which ends callers' item loops.
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        // An index out of range returns null rather than touching the list.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    bool hasHeightForWidth() const override { return true; }

protected:
    QList<QLayoutItem*> m_items;
};

} // namespace vantorel
