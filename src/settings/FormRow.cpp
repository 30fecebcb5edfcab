/*
 * Lays out a label and its control on one margin-free line, the stretch between them pushing the
 * control to the far edge.
 */
#include "settings/FormRow.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vantorel {

QWidget* formRow(const QString& label, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(12);
    auto* title = new QLabel(label, row);
    title->setTextFormat(Qt::PlainText);
    title->setBuddy(control);
    box->addWidget(title);
    box->addStretch(1);
    // Reparenting hands the control to the row, so it is destroyed with the row.
    control->setParent(row);
    control->setAccessibleName(label);
    box->addWidget(control);
    return row;
}

} // namespace vantorel
