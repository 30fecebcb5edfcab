#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace vantorel {

class IconTile;

// Icon, title, optional subtitle and a trailing control in one row. Inset rows carry the padding
// of a row inside an `InsetGroup`; other rows stand in a form by themselves.
class SetupRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr int iconSide = 30;
    static constexpr int minimumRowHeight = 44;

    // The row takes over `icon` and `trailing`; either may be null.
    SetupRow(const QString& title, const std::optional<QString>& subtitle, bool inset, QWidget* icon,
        QWidget* trailing, QWidget* parent = nullptr);
    // A row whose icon is an `IconTile` of the default size.
    SetupRow(const QString& symbol, const QColor& color, const QString& title,
        const std::optional<QString>& subtitle, bool inset, QWidget* trailing, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    std::optional<QString> subtitle() const;
    void setSubtitle(const std::optional<QString>& subtitle);
    bool inset() const { return m_inset; }
    QWidget* icon() const { return m_icon; }
    // The tile when the row was made from a symbol; else null.
    IconTile* tile() const;
    QWidget* trailing() const { return m_trailing; }
    // Places `widget` under the subtitle, in the texts' column; the row takes it over.
    void addBelowTexts(QWidget* widget);

private:
    bool m_inset;
    QWidget* m_icon = nullptr;
    QWidget* m_trailing = nullptr;
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_texts;
};

} // namespace vantorel
