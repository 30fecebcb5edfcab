#pragma once

class QBoxLayout;

namespace vantorel::test {

// A check box and a radio button that are off, then a pair that are on, each with its label: the
// states the kit's style draws, laid out side by side or one below the other.
void addOnOffControls(QBoxLayout* layout);

} // namespace vantorel::test
