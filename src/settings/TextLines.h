#pragma once

class QPlainTextEdit;

namespace vantorel {

// Makes a text field as tall as its lines, from `minimumLines` to `maximumLines`; beyond that it
// scrolls. Called again whenever the text changes.
void fitTextLines(QPlainTextEdit* text, int minimumLines, int maximumLines);

} // namespace vantorel
