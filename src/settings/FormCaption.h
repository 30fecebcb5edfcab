#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vantorel {

// The small explanatory line under a settings control: caption size, secondary colour, plain text,
// wrapped.
QLabel* formCaption(const QString& text, const QString& objectName, QWidget* parent);

} // namespace vantorel
