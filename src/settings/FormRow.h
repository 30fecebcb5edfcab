#pragma once

#include <QString>

class QWidget;

namespace vantorel {

// A control with its label in front of it, the label naming the control for assistive technology.
QWidget* formRow(const QString& label, QWidget* control, QWidget* parent);

} // namespace vantorel
