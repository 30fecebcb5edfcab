/*
 * Keeps a spin box's suffix matched to its value. Both suffixes are stored as properties on the
 * box, so refresh can choose between them at any time.
 */
#include "ui/CountSuffix.h"

#include <QSpinBox>

namespace vantorel::CountSuffix {

void apply(QSpinBox* box, const QString& one, const QString& other)
{
    box->setProperty("countSuffixOne", one);
    box->setProperty("countSuffixOther", other);
    refresh(box);
    QObject::connect(box, &QSpinBox::valueChanged, box, [box] { refresh(box); });
}

void refresh(QSpinBox* box)
{
    // Only a value of exactly 1 takes the singular; 0 and negative values take the plural.
    const QString suffix = box->property(box->value() == 1 ? "countSuffixOne" : "countSuffixOther").toString();
    if (box->suffix() != suffix) box->setSuffix(suffix);
}

} // namespace vantorel::CountSuffix
