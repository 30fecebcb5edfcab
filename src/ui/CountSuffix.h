#pragma once

#include <QString>

class QSpinBox;

// A spin box whose unit follows its value: "Every 1 minute", "Every 5 minutes".
namespace vantorel::CountSuffix {

// Sets the suffix now and whenever the value changes; `one` and `other` carry their leading space.
void apply(QSpinBox* box, const QString& one, const QString& other);
// Takes the suffix for a value set while the box's signals were blocked.
void refresh(QSpinBox* box);

} // namespace vantorel::CountSuffix
