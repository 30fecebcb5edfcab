/*
 * Lays out a pane as one column of widgets 20 pixels apart, capped at 660 pixels wide. A stretch
 * kept at the bottom packs the sections at the top. section and add both go through place, and the
 * static helpers only make styled labels for callers to parent and position.
 */
#include "settings/SettingsForm.h"

#include "ui/KitLook.h"
#include "ui/NativeSectionStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantorel {

SettingsForm::SettingsForm(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsForm"));
    setMaximumWidth(widest);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(20);
    m_column->addStretch();
}

NativeSection* SettingsForm::section(const QString& title)
{
    auto* section = new NativeSection(title, this);
    place(section);
    return section;
}

NativeSection* SettingsForm::add(const QString& title, QWidget* content)
{
    NativeSection* s = section(title);
    s->addWidget(content);
    return s;
}

// With two views placed, the column holds them at indexes 0 and 1 and the stretch at 2, so the
// next view is inserted at index 2.
void SettingsForm::place(QWidget* content)
{
    // Above the closing stretch.
    m_column->insertWidget(m_column->count() - 1, content);
}

QLabel* SettingsForm::caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    KitLook::setFont(label, KitLook::TextStyle::caption);
    KitLook::makeSecondary(label);
    return label;
}

QLabel* SettingsForm::errorLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    KitLook::setFont(label, KitLook::TextStyle::callout);
    KitLook::makeDestructive(label);
    // Stays hidden until a caller gives it text and shows it.
    label->hide();
    return label;
}

} // namespace vantorel
