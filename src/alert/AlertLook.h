#pragma once

#include "engine/AlertPriority.h"
#include "engine/AlertTone.h"

#include <QColor>
#include <QString>

// The look of each priority and tone: an illustration (a resource name), a symbol name and, for
// priorities, a colour.
namespace vantorel {

QString artwork(AlertPriority priority);
QString symbol(AlertPriority priority);
QColor color(AlertPriority priority);

QString artwork(AlertTone tone);
QString symbol(AlertTone tone);

} // namespace vantorel
