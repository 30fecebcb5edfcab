#include "ui/InsetGroup.h"

#include "ui/KitLook.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vantorel {

InsetGroup::InsetGroup(QWidget* parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    connect(&KitEnvironment::standard(), &KitEnvironment::increasedContrastChanged, this,
        qOverload<>(&QWidget::update));
}

void InsetGroup::addRow(QWidget* row)
{
    m_rows->addWidget(row);
}

void InsetGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitLook::paintGroupShape(painter, QRectF(rect()), cornerRadius, palette(),
        KitEnvironment::standard().increasedContrast());
}

} // namespace vantorel
