/*
 * Shows a caption and a grid of checkable buttons, one per calendar weekday, ordered from the
 * locale's first day of the week. The selection set is the state. rebuild recreates the buttons
 * from it at construction and on a locale change. Each button's toggled handler updates the set
 * and emits selectionChanged. setSelection updates the buttons with their signals blocked, so
 * changes made in code emit nothing. Each button carries its day number in the "weekday" property,
 * which setSelection and toggle read.
 */
#include "ui/NativeWeekdayPicker.h"

#include "ui/AdaptiveGridLayout.h"
#include "ui/KitLook.h"
#include "ui/SelectedLook.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel {

namespace {

// Qt counts Monday as 1 and Sunday as 7; the calendar counts Sunday as 1.
int qtDay(int weekday)
{
    // Example: 1 (Sunday) maps to 7, and 2 (Monday) maps to 1.
    return weekday == 1 ? 7 : weekday - 1;
}

} // namespace

NativeWeekdayPicker::NativeWeekdayPicker(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QWidget(this))
{
    setAccessibleName(QStringLiteral("Days of the week"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    auto* caption = new QLabel(QStringLiteral("Days"), this);
    caption->setObjectName(QStringLiteral("daysCaption"));
    caption->setTextFormat(Qt::PlainText);
    KitLook::setFont(caption, KitLook::TextStyle::callout);
    KitLook::makeSecondary(caption);
    layout->addWidget(caption);
    m_grid->setObjectName(QStringLiteral("daysGrid"));
    new AdaptiveGridLayout(m_grid, minimumCellWidth, spacing);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    m_grid->setSizePolicy(policy);
    layout->addWidget(m_grid);
    rebuild();
}

QList<int> NativeWeekdayPicker::days(const QLocale& locale)
{
    // firstDayOfWeek in the calendar's numbering (1 = Sunday).
    const int q = int(locale.firstDayOfWeek());
    // Example: a locale whose week starts on Monday reports 1, giving first = 2, and the loop
    // yields 2, 3, 4, 5, 6, 7, 1.
    const int first = q == 7 ? 1 : q + 1;
    QList<int> result;
    // The modulo wraps 8 and above back to 1.
    for (int i = 0; i < 7; ++i) result.append(((first + i - 1) % 7) + 1);
    return result;
}

void NativeWeekdayPicker::setSelection(const QSet<int>& selection)
{
    m_selection = selection;
    for (QPushButton* toggle : std::as_const(m_toggles)) {
        // Blocking signals keeps the toggled handler from running again; m_selection is already
        // assigned.
        const QSignalBlocker block(toggle);
        toggle->setChecked(m_selection.contains(toggle->property("weekday").toInt()));
        SelectedLook::refresh(toggle);
    }
}

QPushButton* NativeWeekdayPicker::toggle(int day) const
{
    for (QPushButton* toggle : m_toggles)
        if (toggle->property("weekday").toInt() == day) return toggle;
    // Null for a day with no toggle, such as any number outside 1 ... 7.
    return nullptr;
}

int NativeWeekdayPicker::columns() const
{
    // Depends on the grid's current width, so the answer follows the last layout pass.
    return static_cast<AdaptiveGridLayout*>(m_grid->layout())->columnsAt(m_grid->width());
}

void NativeWeekdayPicker::changeEvent(QEvent* event)
{
    // Rebuilding makes the names and order follow the new locale; the selection survives because
    // it lives in m_selection.
    if (event->type() == QEvent::LocaleChange) rebuild();
    QWidget::changeEvent(event);
}

void NativeWeekdayPicker::rebuild()
{
    // The old buttons are deleted before new ones are made, so the grid never holds two sets.
    qDeleteAll(m_toggles);
    m_toggles.clear();
    const QLocale loc = locale();
    for (int day : days(loc)) {
        auto* toggle = new QPushButton(m_grid);
        toggle->setObjectName(QStringLiteral("weekday%1").arg(day));
        toggle->setProperty("weekday", day);
        toggle->setCheckable(true);
        QString shortName = loc.standaloneDayName(qtDay(day), QLocale::ShortFormat);
        // Doubling each ampersand shows it literally instead of turning it into a mnemonic.
        toggle->setText(shortName.replace(u'&', QStringLiteral("&&")));
        toggle->setAccessibleName(loc.standaloneDayName(qtDay(day), QLocale::LongFormat));
        // The initial check is set before the toggled connection, so building the buttons emits
        // nothing.
        toggle->setChecked(m_selection.contains(day));
        SelectedLook::apply(toggle);
        connect(toggle, &QPushButton::toggled, this, [this, day](bool on) {
            const bool had = m_selection.contains(day);
            // Ignores toggles that leave the set unchanged, so the signal fires only on a real
            // change.
            if (on == had) return;
            if (on)
                m_selection.insert(day);
            else
                m_selection.remove(day);
            emit selectionChanged(m_selection);
        });
        m_grid->layout()->addWidget(toggle);
        m_toggles.append(toggle);
    }
}

} // namespace vantorel
