/*
 * Builds a row from left to right: an optional icon in a fixed square frame, then a column holding
 * the title and subtitle labels that takes the free width, then an optional trailing widget. When
 * there is no subtitle, its label is hidden but stays in the layout. `subtitle()` reads the
 * label's visibility to return nullopt, and `addBelowTexts` adds widgets to the same column, below
 * the subtitle.
 */
#include "ui/SetupRow.h"

#include "ui/IconTile.h"
#include "ui/KitLook.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantorel {

SetupRow::SetupRow(const QString& title, const std::optional<QString>& subtitle, bool inset, QWidget* icon,
    QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_inset(inset)
    , m_icon(icon)
    , m_trailing(trailing)
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(spacing);
    // The inset side margin is 14. Adding `iconSide` 30 and `spacing` 12 gives 56, which is
    // `RowDivider::leadingPadding`, so the divider starts where the title does.
    if (inset)
        layout->setContentsMargins(14, 8, 14, 8);
    else
        layout->setContentsMargins(0, 2, 0, 2);

    if (m_icon) {
        // The frame is always `iconSide` square, so the text column starts at the same x for any
        // icon size.
        auto* frame = new QWidget(this);
        frame->setFixedSize(iconSide, iconSide);
        auto* centre = new QHBoxLayout(frame);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(m_icon, 0, Qt::AlignCenter);
        layout->addWidget(frame, 0, Qt::AlignVCenter);
    }

    auto* texts = new QVBoxLayout;
    m_texts = texts;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    KitLook::setFont(m_title, KitLook::TextStyle::body, QFont::DemiBold);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    KitLook::setFont(m_subtitle, KitLook::TextStyle::callout);
    KitLook::makeSecondary(m_subtitle);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The texts take the free width; the layout's spacing keeps at least 12 before the trailing view.
    layout->addLayout(texts, 1);
    if (m_trailing) layout->addWidget(m_trailing, 0, Qt::AlignVCenter);

    // The labels start empty, so `setTitle` sets any non-empty title, and `setSubtitle` hides the
    // subtitle label when it is given nullopt.
    setMinimumHeight(minimumRowHeight);
    setTitle(title);
    setSubtitle(subtitle);
}

SetupRow::SetupRow(const QString& symbol, const QColor& color, const QString& title,
    const std::optional<QString>& subtitle, bool inset, QWidget* trailing, QWidget* parent)
    : SetupRow(title, subtitle, inset, new IconTile(symbol, color), trailing, parent)
{
}

void SetupRow::addBelowTexts(QWidget* widget)
{
    m_texts->addWidget(widget);
}

QString SetupRow::title() const
{
    return m_title->text();
}

void SetupRow::setTitle(const QString& title)
{
    if (m_title->text() != title) m_title->setText(title);
}

std::optional<QString> SetupRow::subtitle() const
{
    if (m_subtitle->isHidden()) return std::nullopt;
    return m_subtitle->text();
}

void SetupRow::setSubtitle(const std::optional<QString>& subtitle)
{
    // Nullopt and an empty string both leave the text empty. Only visibility tells them apart: an
    // empty string gives a visible, blank label.
    if (m_subtitle->text() != subtitle.value_or(QString())) m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

IconTile* SetupRow::tile() const
{
    // Returns null when the row has no icon or its icon is not an `IconTile`, because
    // `qobject_cast` yields null in both cases.
    return qobject_cast<IconTile*>(m_icon);
}

} // namespace vantorel
