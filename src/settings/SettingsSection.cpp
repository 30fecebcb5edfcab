/*
 * Builds a section as a column with a title label over an inset group, whose single row holds the
 * content layout. addWidget and addCaption append to that layout, so everything the section holds
 * lands inside the group, below the title.
 */
#include "settings/SettingsSection.h"

#include "ui/InsetGroup.h"
#include "ui/KitLook.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantorel {

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_content(new QVBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAccessibleName(title);
    KitLook::setFont(m_title, KitLook::TextStyle::headline, QFont::DemiBold);
    column->addWidget(m_title);

    auto* group = new InsetGroup(this);
    auto* body = new QWidget(group);
    body->setLayout(m_content);
    m_content->setContentsMargins(padding, padding, padding, padding);
    m_content->setSpacing(spacing);
    group->addRow(body);
    column->addWidget(group);
}

QString SettingsSection::title() const
{
    return m_title->text();
}

void SettingsSection::addWidget(QWidget* widget)
{
    m_content->addWidget(widget);
}

QLabel* SettingsSection::addCaption(const QString& text)
{
    // Same style as SettingsForm::caption, but parented to the section and appended to its
    // content.
    auto* caption = new QLabel(text, this);
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    KitLook::setFont(caption, KitLook::TextStyle::caption);
    KitLook::makeSecondary(caption);
    m_content->addWidget(caption);
    return caption;
}

} // namespace vantorel
