/*
 * A tool-button header sits above one content widget; clicking the header flips the content's
 * visibility, and that hidden flag is the group's only open state.
 */
#include "settings/DisclosureGroup.h"

#include "ui/ShortcutHint.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace vantorel {

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_header(new QToolButton(this))
    , m_content(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_header->setObjectName(QStringLiteral("disclosure"));
    m_header->setText(ShortcutHint::actionText(title));
    m_header->setAccessibleName(title);
    m_header->setAutoRaise(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(m_header, 0, Qt::AlignLeading);
    // Reparenting makes the group own the content, which then lives and dies with it.
    m_content->setParent(this);
    column->addWidget(m_content);
    connect(m_header, &QToolButton::clicked, this, [this] { setOpen(!isOpen()); });
    setOpen(false);
}

bool DisclosureGroup::isOpen() const
{
    // isHidden, not isVisible, so a group reports open even while its window is not yet shown.
    return !m_content->isHidden();
}

void DisclosureGroup::setOpen(bool open)
{
    // Not a checkable button: an open group must not look like a pressed one.
    m_header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_content->setHidden(!open);
}

} // namespace vantorel
