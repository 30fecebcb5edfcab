/*
 * Adds an unchecked check box and radio button, then a checked pair, to the given layout, which
 * takes them over as its widgets.
 */
#include "OnOffControls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QRadioButton>

namespace vantorel::test {

void addOnOffControls(QBoxLayout* layout)
{
    for (const bool on : { false, true }) {
        auto* box = new QCheckBox(on ? QStringLiteral("On") : QStringLiteral("Off"));
        box->setChecked(on);
        layout->addWidget(box);
        auto* radio = new QRadioButton(on ? QStringLiteral("Chosen") : QStringLiteral("Not chosen"));
        // Without this, the two radio buttons sharing a parent would behave as one exclusive
        // group.
        radio->setAutoExclusive(false);
        radio->setChecked(on);
        layout->addWidget(radio);
    }
}

} // namespace vantorel::test
