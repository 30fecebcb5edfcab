#pragma once

#include <QList>
#include <QLocale>
#include <QSet>
#include <QWidget>

class QPushButton;

namespace vantorel {

// Seven weekday toggles bound to a set of calendar weekday numbers (1 = Sunday ... 7 = Saturday),
// in the order of the user's week. Numbers outside 1 ... 7 in the set are kept as they are.
class NativeWeekdayPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int minimumCellWidth = 52;

    explicit NativeWeekdayPicker(QWidget* parent = nullptr);

    // The weekday numbers in the order of the week of `locale`.
    static QList<int> days(const QLocale& locale);
    QList<int> days() const { return days(locale()); }

    const QSet<int>& selection() const { return m_selection; }
    void setSelection(const QSet<int>& selection);

    // The toggle of `day` (1 ... 7).
    QPushButton* toggle(int day) const;
    // How many toggles share one line at the current width.
    int columns() const;

signals:
    // The user switched a day on or off.
    void selectionChanged(const QSet<int>& selection);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QSet<int> m_selection;
    QWidget* m_grid;
    QList<QPushButton*> m_toggles;
};

} // namespace vantorel
