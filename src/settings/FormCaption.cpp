/*
 * Builds the small caption label under a settings control: plain text so markup is shown
 * literally, word-wrapped, in the kit's caption font and secondary colour, owned by `parent`.
 */
#include "settings/FormCaption.h"

#include "ui/KitLook.h"

#include <QLabel>

namespace vantorel {

QLabel* formCaption(const QString& text, const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    KitLook::setFont(label, KitLook::TextStyle::caption);
    KitLook::makeSecondary(label);
    return label;
}

} // namespace vantorel
