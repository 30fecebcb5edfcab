#include "dashboard/PageStack.h"

#include <QVBoxLayout>

namespace vantorel {

PageStack::PageStack(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setAttribute(Qt::WA_StaticContents);
}

void PageStack::addWidget(QWidget* page)
{
    m_layout->addWidget(page);
    if (!m_current) {
        m_current = page;
        return;
    }
    page->hide();
}

void PageStack::setCurrentWidget(QWidget* page)
{
    if (page == m_current || m_layout->indexOf(page) < 0) return;
    // Shown first, then the old one hidden: the focus moves to the page in front.
    page->show();
    if (m_current) m_current->hide();
    m_current = page;
}

} // namespace vantorel
