/*
 * Sizes a plain-text edit to a clamped number of line heights plus its document margin, frame and
 * contents margins.
 */
#include "settings/TextLines.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>

namespace vantorel {

void fitTextLines(QPlainTextEdit* text, int minimumLines, int maximumLines)
{
    // For example, a 7-line document with bounds 2 and 5 gives 5, and the rest scrolls.
    const int lines = std::clamp(text->document()->lineCount(), minimumLines, maximumLines);
    const int margins = int(text->document()->documentMargin() * 2) + text->frameWidth() * 2
        + text->contentsMargins().top() + text->contentsMargins().bottom();
    text->setFixedHeight(QFontMetrics(text->font()).lineSpacing() * lines + margins);
}

} // namespace vantorel
