#pragma once

#include <QWidget>

namespace vantorel {

// The line between the rows of an `InsetGroup`, starting where an inset `SetupRow`'s text begins
// (14 + 30 + 12); lists with rows of their own give their own indent.
class RowDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int leadingPadding = 56;

    explicit RowDivider(QWidget* parent = nullptr);
    RowDivider(int leading, QWidget* parent);

    int leading() const { return m_leading; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_leading;
};

} // namespace vantorel
