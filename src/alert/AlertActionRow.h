#pragma once

#include <QWidget>

namespace vantorel {

// The alert's controls: all in one centred row when they fit the width, else one centred column.
class AlertActionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;

    explicit AlertActionRow(QWidget* parent = nullptr);

    void addControl(QWidget* control);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> visibleControls() const;
    int rowWidth() const;
    bool fitsInRow(int width) const;
    void arrange();

    QList<QWidget*> m_controls;
};

} // namespace vantorel
