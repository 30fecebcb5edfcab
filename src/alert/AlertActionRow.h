#pragma once

#include <QWidget>

class QBoxLayout;

namespace vantorel {

// The alert's controls: all in one centred row when they fit the width, else one centred column.
class AlertActionRow : public QWidget {
    Q_OBJECT
public:
    explicit AlertActionRow(QWidget* parent = nullptr);

    void addControl(QWidget* control);
    // True while the controls stand in one row.
    bool isRow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<QWidget*> visibleControls() const;
    int rowWidth() const;
    void arrange();

    static constexpr int spacing = 12;
    QBoxLayout* m_layout;
    QList<QWidget*> m_controls;
};

} // namespace vantorel
