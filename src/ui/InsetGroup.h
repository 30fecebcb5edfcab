#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vantorel {

// Rows drawn as one rounded, filled, bordered group. The group draws no separators of its own:
// callers put a `RowDivider` between consecutive rows.
class InsetGroup : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 18;

    explicit InsetGroup(QWidget* parent = nullptr);

    // Appends a row (or a divider) at the bottom; the group takes it over.
    void addRow(QWidget* row);
    // Shows exactly `rows` (children of the group), top to bottom, moving only those out of
    // place: a row that stays keeps its layout item and the heights measured for it. A row held
    // before and not listed leaves the layout and is hidden; the caller deletes it or keeps it.
    void arrangeRows(const QList<QWidget*>& rows);
    QVBoxLayout* rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QVBoxLayout* m_rows;
};

} // namespace vantorel
