#pragma once

#include <QWidget>

namespace vantorel {

// A row of buttons (or labels) that shows the first of two arrangements that fits the width it is
// given: side by side at their ideal widths, else one under the other, leading-aligned.
class NativeActionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;

    explicit NativeActionRow(QWidget* parent = nullptr);

    // Appends an item; the row takes it over.
    void addItem(QWidget* item);
    // The width the side-by-side arrangement needs.
    int rowWidth() const;
};

} // namespace vantorel
