/*
 * Holds one content widget in a vertical box with no margins or spacing. setContent schedules any
 * earlier content for deletion and appends the new widget, so only the latest remains.
 */
#include "alert/AlertControlGroup.h"

#include <QVBoxLayout>

namespace vantorel {

AlertControlGroup::AlertControlGroup(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("alertControlGroup"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
}

void AlertControlGroup::setContent(QWidget* content)
{
    if (m_content) m_content->deleteLater();
    m_content = content;
    layout()->addWidget(content);
}

} // namespace vantorel
