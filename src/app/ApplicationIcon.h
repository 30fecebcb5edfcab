#pragma once

#include <QIcon>

// The application's own icon: the bell on its tile, in colour. Title bars, task switchers, the
// About box and the alert's windows carry it.
namespace vantorel::ApplicationIcon {

// The desktop's icon theme's "vantorel" where the theme has one (an installed entry), else the
// drawing built into the program.
QIcon icon();
// Makes it every window's icon: sets it on the application.
void install();

} // namespace vantorel::ApplicationIcon
