/*
 * Builds a titled section: a headline label and a content layout stacked inside the padding,
 * painted over a rounded group shape from KitLook. The shape depends on KitEnvironment's
 * increased-contrast setting, so the section repaints whenever that setting changes.
 */
#include "ui/NativeSectionStyle.h"

#include "ui/Heading.h"
#include "ui/KitLook.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vantorel {

NativeSection::NativeSection(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(new Heading(title, KitLook::TextStyle::headline, this))
    , m_content(new QVBoxLayout)
{
    auto* layout = new QVBoxLayout(this);
    const int p = NativeSectionStyle::padding;
    layout->setContentsMargins(p, p, p, p);
    layout->setSpacing(NativeSectionStyle::spacing);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(m_title);
    m_content->setContentsMargins(0, 0, 0, 0);
    // The nested content layout has no margins of its own, so its items line up with the title at
    // the padding edge.
    layout->addLayout(m_content);
    connect(&KitEnvironment::standard(), &KitEnvironment::increasedContrastChanged, this,
        qOverload<>(&QWidget::update));
}

QString NativeSection::title() const
{
    return m_title->text();
}

void NativeSection::addWidget(QWidget* widget)
{
    m_content->addWidget(widget);
}

void NativeSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Fills the whole widget rect; child widgets draw over it.
    KitLook::paintGroupShape(painter, QRectF(rect()), NativeSectionStyle::cornerRadius, palette(),
        KitEnvironment::standard().increasedContrast());
}

} // namespace vantorel
