#pragma once

#include <QString>

class QLabel;
class QWidget;

// Small parts more than one page of the first-run flow shows.
namespace vantorel::PageParts {

// A lock and a sentence in the secondary colour, centred under a page.
QWidget* lockNote(const QString& text);
// A centred red sentence, hidden until there is something to say.
QLabel* errorLine(const QString& objectName, const QString& text = {});

} // namespace vantorel::PageParts
