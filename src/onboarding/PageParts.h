#pragma once

#include <QString>

class QLabel;
class QWidget;

// Small parts more than one page of the first-run flow shows.
namespace vantorel::PageParts {

// A lock and a sentence in the secondary colour, centred under a page.
QWidget* lockNote(const QString& text);
// `widget` centred at no more than `maximumWidth`, in a container that keeps the height its
// wrapped text needs at the width it gets (an aligned widget would keep its preferred height).
QWidget* centred(QWidget* widget, int maximumWidth);
// A centred red sentence, hidden until there is something to say.
QLabel* errorLine(const QString& objectName, const QString& text = {});

} // namespace vantorel::PageParts
