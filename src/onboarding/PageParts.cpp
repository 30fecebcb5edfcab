/*
 * Makes small stand-alone widgets for the flow's pages. Each returns an unparented widget, which
 * the caller must place in a layout or give a parent.
 */
#include "onboarding/PageParts.h"

#include "ui/KitLook.h"
#include "ui/Symbol.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vantorel::PageParts {

QWidget* lockNote(const QString& text)
{
    auto* note = new QWidget;
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    // Six pixels separate the 14-pixel lock symbol from the note.
    row->setSpacing(6);
    auto* lock = new QLabel(note);
    KitLook::makeSecondary(lock);
    Symbol::attach(lock, QStringLiteral("lock.fill"), 14);
    auto* label = new QLabel(text, note);
    label->setObjectName(QStringLiteral("privacyNote"));
    label->setTextFormat(Qt::PlainText);
    KitLook::setFont(label, KitLook::TextStyle::callout);
    KitLook::makeSecondary(label);
    row->addWidget(lock);
    row->addWidget(label);
    return note;
}

QWidget* centred(QWidget* widget, int maximumWidth)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    widget->setMaximumWidth(maximumWidth);
    row->addStretch(1);
    // The equal outer stretches centre the widget, and its factor of 1000 lets it take nearly all
    // the width, up to `maximumWidth`.
    row->addWidget(widget, 1000);
    row->addStretch(1);
    return box;
}

QLabel* errorLine(const QString& objectName, const QString& text)
{
    auto* line = new QLabel(text);
    line->setObjectName(objectName);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    KitLook::setFont(line, KitLook::TextStyle::callout);
    KitLook::makeDestructive(line);
    // Starts hidden even when given text; showing it is left to the caller.
    line->hide();
    return line;
}

} // namespace vantorel::PageParts
